// The drawing primitives of the form sheets: texts in a field of given size,
// the number writers, the drawn marks the stroke font lacks, the tick box and
// the writers of a position's header texts. Every position is a point of the
// page window the page start set (world millimetres, x from the left edge, y
// from the bottom edge). Every argument by reference.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The divisor of field sizes in millimetres that gives the character size.
inline constexpr float kFieldFactor = 2.8575F;
// Texts are taken as a field of this many characters.
inline constexpr int32_t kFormTextLength = 160;

// The first n characters of the text in the field at (x, y): n characters
// fill the field width. n is cut to 160. With n of 0 or less, a field width
// of 0, or a text whose first n characters are blank, nothing is drawn and no
// record is written.
void Br_text(const int32_t& pen, const float& x, const float& y, const float& width, const float& height,
             const int32_t& n, std::string_view text);

// A number in the field 16 by 2 mm at (x, y), pen 3, ten characters. An
// amount below 0.005 draws nothing. A positive value above the threshold, or
// one whose fixed layout does not fit, takes the exponent layout; a negative
// value always takes the fixed layout (asterisks when it does not fit).
//   Brreal  (F10.2) / (E10.5) above 9999999
//   Brreal3 (F10.3) / (E10.5) above 9999999
//   Brreal7 (F7.2)  / (E7.2)  above 9999
//   Brreal8 (F8.2)  / (E8.3)  above 99999
void Brreal(const float& x, const float& y, const float& value);
void Brreal3(const float& x, const float& y, const float& value);
void Brreal7(const float& x, const float& y, const float& value);
void Brreal8(const float& x, const float& y, const float& value);
// An integer as (I10) in the same field; 0 draws nothing.
void Brint(const float& x, const float& y, const int32_t& value);

// Marks, drawn in plot units from the plot point of (x, y) with pen 1: a
// summation sign 1.5 wide and 3 high standing on the point; a root sign with
// the index "3" and an overbar of bar plot units; an eta-shaped sign; a
// paragraph sign of two letters "s" in the field (pen and field given).
void Brsigma(const float& x, const float& y);
void Brwurzel(const float& x, const float& y, const float& bar);
void Breta(const float& x, const float& y);
void Brpara(const int32_t& pen, const float& x, const float& y, const float& width, const float& height);

// The 5 mm tick box with its corner at (x, y) (flag 0), or only its cross.
void Klnkast(const float& x, const float& y, const int32_t& flag);

// The six description lines of the position at height y (lines 1 and 2 side
// by side at (69, y + 9.5), the field ending at x 175), and the four preparer
// lines at y + 14.5 down to y + 1.75 when header word 30 switches them on.
void Txt_kopf(const float& y);
void Txtkopf2(const float& y);

// ---- helpers of our own -------------------------------------------------

// The ten characters a number writer draws for the value in its layouts
// (20 characters, blank-padded), or an empty text when it draws nothing.
std::string form_number_text(float value, std::string_view fixed, std::string_view exponent, float threshold);
