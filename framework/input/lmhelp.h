// Help texts: every program has a pair of help files named after a help
// stem, an index ".num" and a text file ".hlp", both direct-access files
// without framing in the current folder. The program puts the stem and the
// entry numbers of the field into the choice-list area (incl/mpull.h:
// help_stem, help_text, help_picture); F1, the help menu and the message
// routines call Lmhelp.
//
// Index ".num", record length 28, record n = entry n:
//   1-4   "(I4)"  first text record      21-22 "(I2)" column
//   5-8   "(I4)"  last text record       23-24 "(I2)" row
//   9-20  picture file name (pictures)   25-26 "(I2)" width in columns
//                                        27-28 "(I2)" height in rows
// Text ".hlp", record length 78: one help line in the DOS code page.
//
// A text entry above 0 is shown in the standard window: its lines end on
// row 23 and span columns 2 to 79; an entry below 0 uses the window of its
// index record. The window is kept on the screen: at most 24 lines are
// shown (23 in the standard window, which then begins on row 1), the
// column, row, width and height of a record are cut so that the window
// lies inside rows 1 to 24 and columns 1 to 80 (width at most 78), and a
// record whose text range is empty, starts before record 1 or spans more
// than 9999 records is reported as not described.
//
// Help source (".hlt", UTF-8, built by tools/helpc into the two files):
//   # a comment line (anywhere)
//   @<n> <column> <row> <width> <height>          text entry n; its lines follow
//   @<n> <column> <row> <width> <height> =<name>   picture entry n (no lines)
// An entry's lines run to the next "@" line or the end; empty lines at the
// end of an entry are dropped, inside it they are blank lines. A text line
// that begins with "#", "@" or "\" is written with a "\" in front, which is
// dropped. Lines are converted to code page 437 and may hold 78 characters.
// Entry numbers are 1 to 9999, each at most once; positions and sizes 0 to
// 99; picture names at most 12 characters. Records of entries that are not
// in the source are blank (reported as not described).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int32_t kHelpIndexLen = 28;
inline constexpr int32_t kHelpLineLen = 78;
inline constexpr int32_t kHelpDialogLines = 24;

// Mode 1: the text entry in a raised panel on the mask (and the picture
// viewer for a picture entry); mode 0 the help dialog; a mode below 0 the
// help dialog in its other form. Nothing happens when there is no entry.
// A help file that cannot be opened, or an entry that cannot be read, is
// reported in the help dialog; nothing is drawn on the mask.
void Lmhelp(const int32_t& mode);

// The two file names of a help stem (stem up to its first blank or NUL, a
// stem without one keeps 9 characters), blank-padded to 14.
std::string help_file_name(std::string_view stem, std::string_view extension);

// The help and picture dialogs that Lmhelp opens. Each member has a
// default: set_help_line fills the dialog's line table (help_dialog_line),
// show_help_dialog and show_picture record the call (lmhelp_calls). An
// empty member restores its default.
//   set_help_line     text (at most 80 characters before its NUL), line 0 to 23
//   show_help_dialog  text window column, row, width, height; picture frame
//                     column, row, width, height; picture file; mode 1 or 0
//   show_picture      the picture file name
struct HelpDialog {
    std::function<void(std::string_view text, int32_t line)> set_help_line;
    std::function<void(int32_t col, int32_t row, int32_t width, int32_t height, int32_t pcol, int32_t prow,
                       int32_t pwidth, int32_t pheight, std::string_view picture, int32_t mode)>
        show_help_dialog;
    std::function<void(std::string_view name)> show_picture;
};
void set_help_dialog(HelpDialog dialog);
// Line k (0 to 23) of the default dialog's table: 80 characters (blank when
// never set); empty for other k.
std::string help_dialog_line(int32_t k);
// The calls the default dialogs recorded: "ShowHelpDialog c r w h pc pr pw
// ph NAME mode" and "ShowPicture NAME", oldest first.
const std::vector<std::string>& lmhelp_calls();
void lmhelp_reset();

// ---- building the help files from a source -------------------------------

struct HelpFiles {
    std::vector<uint8_t> index;  // ".num"
    std::vector<uint8_t> text;   // ".hlp"
};
// Builds the two files from a help source. Returns 0, or the line number of
// the first fault with its description in error (German).
int32_t help_build(std::string_view source, HelpFiles& out, std::string& error);
// Writes stem + ".num" and stem + ".hlp", each through a temp file beside
// it that is renamed over it; 0, or -1 when a file cannot be written (that
// file then keeps its old bytes).
int32_t help_write(const std::filesystem::path& stem, const HelpFiles& files);
