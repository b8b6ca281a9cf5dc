// Window set-up and screen configuration: the rules the programs apply to
// their window at start-up (single instance, resolution class, surface size,
// fonts, the timer), the screen set-up from the screen configuration text
// "BCONF", and the clean-up every program runs before it ends.
//
// The screen itself (platform/qwin/screen.h: the drawing surface, its fonts
// and the cell shadow) is made here for every shell, so a headless run draws
// and keeps cells as a windowed one does. What a window system does besides
// (creating and showing the frame, its menu and title, the timer, the exit
// behaviour) goes through the WindowSetup interface
// (platform/qwin/window_setup.h), whose default does nothing.
//
// Configuration files. "skeldau.ini" and "skeldrz.ini" are profile files
// that the programs name without a folder, so on Windows they are looked up
// in the Windows folder, which is the installation's and not a project's.
// Here they live in the installation's program folder "C:\SKELDAU\" (the
// folder that also holds the print list and the editor-call file); the one
// place that says so is config_file_path.
//
// "skeldau.ini":
//   [Graphic]   Res (0 to 4; -1 ends the program), xpixels, ypixels (the
//               drawing surface), x, y (the text area, centred on it);
//               every key defaults to 0. Values that cannot make a usable
//               window (a side below one pixel a cell, a text area larger
//               than the surface, a surface side above kMaxWindowSide) are
//               all four replaced by the surface of the class (0: 640 x 350,
//               1: 640 x 475, 2: 800 x 600, 3: 960 x 750; any other class
//               that of class 0) with the text area the whole surface, so
//               the surface is never empty and no cell is 0 pixels.
//   [EGAFont] [VGAFont] [SVGAFont] [XRESFont] [ZRESFont]
//               Font_32 of resolution class 0 to 4 (any other class:
//               EGAFont), default "t'Terminal'h8w8b", at most 19 characters
//   [pfade]     helpRoot: the help folder, default "DeFaUlT"
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "incl/skd_mqw.h"
#include "platform/omnilib/omnilib.h"
#include "platform/qwin/window_setup.h"
#include "platform/win/text.h"

// The installation's program folder that holds the configuration files.
inline constexpr std::string_view kConfigFolder = "C:\\SKELDAU\\";
// The Linux path of a configuration file of that folder ("skeldau.ini").
std::filesystem::path config_file_path(std::string_view name);

// Default font description and the help folder's default.
inline constexpr std::string_view kDefaultFont = "t'Terminal'h8w8b";
inline constexpr std::string_view kDefaultHelpRoot = "DeFaUlT";
// The timer of the child window and its period.
inline constexpr int32_t kClockTimer = 20111;
inline constexpr int32_t kClockPeriodMs = 500;
// The largest side of the drawing surface that the configuration may ask for.
inline constexpr int32_t kMaxWindowSide = 4096;

// The current window system; nullptr restores the default.
void set_window_setup(WindowSetup* setup);
WindowSetup& window_setup();

// The program's command-line arguments (after the program name), as the
// main program received them.
void set_program_arguments(std::vector<std::string> args);
const std::vector<std::string>& program_arguments();

// Window set-up (title: the child window's title; program number: the
// program's 5-character number):
//  1. another instance running (omnilib): Endmsk and the process ends
//     (kExitFailure: the program did not run);
//  2. the resolution adaption iniqwres;
//  3. "Res", "xpixels", "ypixels" into skd_mqw; a class of -1 is kept for
//     the caller, which ends the program;
//  4. the screen of xpixels x ypixels is made (screen_create), its text
//     area taken from the readers below, and filled in light grey
//     (palette index 7); the window is created (WindowSetup::create) and
//     the grey items of the menu model (Forwin/menu.h) are greyed in it;
//     in batch mode 5 with exactly one argument and a program number whose
//     columns 3-5 are not "090", the argument (its first 16 of at most 30
//     characters) goes to omnilib's input-list dialog and the frame is not
//     shown, else it is;
//  5. fonts: "Font_32" of the class's font section into all three slots;
//     slot 1 is selected on the surface; in class 2 a description the font
//     layer refuses gets "18" in columns 13 and 14 and is tried again; a
//     description refused after that leaves the default font of the cell
//     size in use (screen_default_font);
//  6. the clock timer.
void iniqwwin(std::string_view title, const Text<5>& program_number);

// Resolution adaption from the screen height (480: class 0, 640 x 350;
// 600: 1, 640 x 475; 768: 2, 800 x 600; 864 or 1024: 3, 960 x 750). Only
// when that class is below "Res": skd_mqw takes the class and size,
// section "Graphic" is rewritten ("Res", "xpixels" and "x", "ypixels" and
// "y") and lines 3 and 4 of "bconf" in the current folder take the surface
// of the class ("0 349 639 0", "   0.729" ...). A missing "bconf" ends the
// program through Openan. Returns 1 when it rewrote, else 0.
int32_t iniqwres();

// Screen set-up: reads "BCONF" of the current folder (a missing file ends
// the program through Openan), keeps the geometry of section "Graphic" (in
// skd_mqw and the screen's cell shadow), the
// user name, colours 1 to 19 (line 19), the mouse switch (line 20, "(I4)";
// 0 becomes 1) and the mouse start position (line 32) in skd_mqw, clears the
// choice-list area, sets 25 rows, mask state 1, the status-line state to
// be drawn (unless the program has none, -2) and the clock mode 0, keeps
// mode and draws the status line (Eas).
void Inimsk(const int32_t& mode);


// Font slot n (2 normal, 3 alternate, any other value slot 1) is selected
// on the surface (screen_select_font).
void menufont(const int32_t& n);
// flag 1 enables, flag 0 disables and greys item id of the program menu;
// other flags do nothing. menu118 does the same for item 118.
void menuit(const int32_t& flag, const int32_t& id);
void menu118(const int32_t& flag);

// The clean-up before the program ends: the window system's end
// (WindowSetup::end: the timer stops, the window closes at once when the
// program ends), then the whole-window and choice-list images are freed.
// Safe before the window set-up ran and when called again.
void Endmsk();

// Readers of section "Graphic" (every key defaults to 0; values that cannot
// make a usable window are replaced as said above).
int32_t pixels();            // xpixels
int32_t get_ypixels();       // ypixels
int32_t get_cell_width();    // x div 80
int32_t get_cell_height();   // y div 25
int32_t get_left_margin();   // (xpixels - x) div 2
int32_t get_top_margin();    // (ypixels - y) div 2
// Both margins and the extents x - 1 and y - 1.
void get_text_area(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);

// Font section of a resolution class ("EGAFont" for classes outside 0..4).
std::string_view font_section(int32_t resolution_class);
// The help folder ("helpRoot" of section "pfade").
std::string help_root();
