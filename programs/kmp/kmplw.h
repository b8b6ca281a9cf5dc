// KMP's drive choice (unit Kmplw): the start drive from "NAMPR.TXT", the
// drives that may be chosen, the choice from a list in a window, and the
// drive change of the main screen.
//
// Drives come from the drive map (platform/win/dospath.h): A: and B: are
// offered when the map names them (their pairs lie in the mapped folder
// itself), C: to Z: when their folder holds "\SKELDAU\P1W\PRONAMEW" (any
// case).
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/text.h"

// The first character of line 2 of "NAMPR.TXT" in the current folder,
// raised to upper case. A missing file, a file without line 2 or a line 2
// that does not begin with a letter shows -20 and leaves the letter as it
// was.
void Kmpnam(char& letter);
// True when the drive map names drive A: (0) or B: (1).
bool Kmpflop(const int32_t& drive);
// The drives that may be chosen, in the order A .. Z.
void Kmplw(int32_t& count, std::string& drives);
// The choice from the drive list through pull-down 2 of the current mask
// (lines " [-X-] "), the field at column place_col + 3, row place_row, with
// the list-mode value; a letter typed must be one of the list (-30).
// Returns the letter chosen (upper case), or a blank for a cancel.
char Kmplwah(const int32_t& count, const std::string& drives, char& chosen, const int32_t& list_mode,
             const int32_t& place_col, const int32_t& place_row);
// The drive change of button 6: the window, mask 25, the choice, the new
// letter as KMP's drive (a drive that is not ready shows -45 and leaves
// the drive), the drive line redrawn.
void Kmpwec();
// The placement of the drive change's choice field (its column is this +
// 3): inside the window of columns 23 to 56. The drive lists of the copy
// and of the drive change show two or three lines of up to 26 drives, so
// they are pull-down lists (-1): the letter typed is taken whether its line
// is in view or not, and the list follows it. A choice-only list (-2) takes
// no typed letter, and one the program draws itself (-5) none either.
inline constexpr int32_t kKmpwecPlaceCol = 50, kKmpwecPlaceRow = 12, kKmpwecListMode = -1;
inline constexpr int32_t kKmpsavListMode = -1;
// A drive is ready when its folder is there, a folder, and readable.
bool kmp_drive_ready(char drive);
// The drive line "LAUFWERK :  " with the letter in column 13, 14 wide.
Text<14> kmp_drive_line(char letter);
// Draws the drive line at row 5, column 31.
void kmp_draw_drive_line(char letter);
