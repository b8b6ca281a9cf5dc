// The window shell as the programs see it: message boxes, the numbered
// dialogs and the beep. The framework and the platform libraries never talk to
// a window system directly; they ask the current shell. Two shells exist: the
// headless shell (answers from a script; tests and unattended runs) and the
// interactive one.
//
// All texts handed to a shell are UTF-8; callers convert from the DOS code
// page before the call.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Buttons of a message box.
enum class BoxKind : int32_t { ok, ok_cancel, yes_no, yes_no_cancel };
// The icon of a message box: none, or the system's information, warning,
// error or question icon.
enum class BoxIcon : int32_t { none, information, warning, error, question };

// Answers, numbered as the window system numbers its buttons.
inline constexpr int32_t box_ok = 1;
inline constexpr int32_t box_cancel = 2;
inline constexpr int32_t box_yes = 6;
inline constexpr int32_t box_no = 7;

// Numbered dialogs of the resource library, plus omnilib's input-list dialog
// and the load-transfer dialog of platform/trandlg. Their fields, in and out
// (texts UTF-8, a list one entry a line), and their controls:
//
// 103 about box (omnilib AboutSkeldauQuickWinDlg)
//   [0] the program parameter: the record of "versv" shown
//   [1] version, [2] date of that record ("" when it cannot be read)
//   [3] the program title (string 4000)
//   controls: 1 OK
// 112 temporary save (omnilib TemporarySpeichernDlg)
//   [0] the parameter (0)
//   controls: 1 save, 2 do not save
// 113 project (dlgp113)
//   [0] drive ("C:", item 1010), [1] project name (item 1009)
//   [2] "1" when button 3 is enabled, "0" while the project-switch lock holds
//   controls: 1 OK (end code 1), 2 cancel (0), 3 change: dialog 114 opens on
//   top, 113 stays and then shows the project chosen there
// 114 drives and projects (dlgp114)
//   [0] the drive chosen (its letter), [1] the project chosen (its number)
//   [2] the entries of combo box 1010: one a drive, "[-D-]"
//   [3] the entries of combo box 1011: the names of the drive's projects
//   [4] the numbers of those projects, one a line
//   controls: 1 OK (1), 2 cancel (0), 1010 the drive changed: 1011 is
//   filled anew for it and its first project chosen
// 122 load reference of a bound number field (dlgp122)
//   [0] the reference number (signed), [1] the caption, [2] the text of
//   control 1025 (the taken-over load)
//   controls: 1 OK and 2 close (1: the binding stays), 1021 remove the
//   binding (0), 1020 change: the load-transfer dialog opens on top, 122
//   stays and shows the new binding
// 900 input list of batch mode (omnilib Create_Listen_der_Eingabe_Dialog)
//   [0] the program code, [1] the name of the input (in and out, at most 16)
//   controls: 1 OK, 2 cancel
// 901 load transfer (DoModalLoadTransferDialog)
//   [0] "1" a reaction of a position, "2" a fixed value
//   [1] factor, [2] fixed value (as typed, the decimal separator of the
//   system's locale or ".")
//   [3] the position chosen (its number), [4] support, [5] load case,
//   [6] reaction chosen (each its index in its list, from 0)
//   [7] the positions of the project that export reactions, [8] their
//   numbers, [9] the supports, [10] the load cases, [11] the reactions of
//   the support and load case chosen, with their values
//   controls: 1 OK (1; a factor or value that does not read keeps the
//   dialog open and a box says why), 2 cancel (0), 1101 the position
//   changed, 1102 the support changed, 1103 the load case changed (the lists
//   after it are filled anew and their first entries chosen)
// Control 2 (cancel, the close button, Esc) ends every dialog.
inline constexpr int32_t dialog_about = 103;
inline constexpr int32_t dialog_picture = 109;
inline constexpr int32_t dialog_picture_large = 116;
inline constexpr int32_t dialog_temporary_save = 112;   // answer nonzero = save
inline constexpr int32_t dialog_project = 113;
inline constexpr int32_t dialog_drives_projects = 114;
inline constexpr int32_t dialog_load_reference = 122;
inline constexpr int32_t dialog_input_list = 900;
inline constexpr int32_t dialog_load_transfer = 901;

// The part of a dialog that runs while it is open: what its buttons and
// selections do. A dialog run with a logic stays open until the logic ends
// it, and shows the fields again after each control the logic answers with
// dialog_stays_open.
inline constexpr int32_t dialog_stays_open = -1;
class DialogLogic {
public:
    virtual ~DialogLogic() = default;
    // Control id was used (a button pressed, a selection changed); fields
    // hold what the dialog shows, with the user's input. The logic may change
    // them. Returns dialog_stays_open or the dialog's end code. Control 2
    // must end the dialog.
    virtual int32_t control(int32_t id, std::vector<std::string>& fields) = 0;
};

// A list field of a dialog: its entries one a line, and back.
std::string dialog_lines(const std::vector<std::string>& entries);
std::vector<std::string> dialog_entries(std::string_view field);

// True when answer is one of the buttons of kind.
bool box_answer_fits(BoxKind kind, int32_t answer);
// The first button of kind: OK or Yes.
int32_t box_default_answer(BoxKind kind);
// "ok", "ok-cancel", "yes-no", "yes-no-cancel".
std::string_view box_kind_name(BoxKind kind);

// The help dialog box (dialog 109, or 116): lines of help text in a
// fixed-pitch line-drawing font and below or beside them a picture, painted
// by the framework into an image of its frame, with one button (1008).
// Geometry in pixels, relative to the program window's client origin. The
// box shows at least width by height and grows to hold the lines, the
// picture and the button row below them: the button never covers a line.
inline constexpr int32_t help_box_button = 1008;
struct HelpBoxRequest {
    int32_t id = dialog_picture;        // dialog_picture (109) or dialog_picture_large (116)
    int32_t x = 0;                      // the client rectangle, the button's row included
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t cell_width = 8;             // line i is written at (0, cell_height * i)
    int32_t cell_height = 14;
    int32_t font_width = 8;             // the line-drawing font of the resolution class
    int32_t font_height = 13;
    std::vector<std::string> lines;     // at most 24 lines, UTF-8
    int32_t image_x = 0;                // where the picture lies in the client rectangle
    int32_t image_y = 0;
    int32_t image_width = 0;            // 0: no picture
    int32_t image_height = 0;
    std::vector<uint8_t> image_rgb;     // 3 bytes a pixel, rows from the top
};

// What a routine asked for and did not find: a mask of a mask file (kind
// "Maske", number the mask), a line of the current mask beyond its lines
// (kind "Maskenzeile", number the mask, line the line) or a help entry of a
// help stem that is not described (kind "Hilfe", file the stem, number the
// entry) or a help file that is missing (kind "Hilfedatei", file its name).
struct MissingText {
    std::string kind;
    std::string file;
    int32_t number = 0;
    int32_t line = 0;

    // "Maske KLNMAS.MSK 503", "Maskenzeile KLNMAS.MSK 71 9", "Hilfe kalosn 177".
    std::string text() const;
    bool operator==(const MissingText&) const = default;
};

class Shell {
public:
    virtual ~Shell() = default;

    // Shows a modal message box with the icon; returns the button pressed
    // (box_ok, ...).
    virtual int32_t message_box(std::string_view title, std::string_view text, BoxKind kind, BoxIcon icon) = 0;
    // The same without an icon. (A shell that overrides the call above
    // brings this one into its scope with "using Shell::message_box;".)
    int32_t message_box(std::string_view title, std::string_view text, BoxKind kind) {
        return message_box(title, text, kind, BoxIcon::none);
    }

    // Runs numbered dialog id. fields carry the dialog's texts in and out
    // (their meaning is the dialog's); the result is the dialog's end code
    // (1 = OK/confirmed, 2 = cancelled, other values as the dialog defines).
    virtual int32_t dialog(int32_t id, std::vector<std::string>& fields) = 0;

    // Runs dialog id with its logic and returns the logic's end code. A shell
    // with windows keeps the dialog open while the logic says so (a dialog
    // that the logic opens meanwhile shows on top of it). The default, for
    // shells that answer every dialog at once, takes one answer of
    // dialog(id, fields) as the control used; when the logic keeps the
    // dialog open after it, the dialog is closed with control 2.
    virtual int32_t run_dialog(int32_t id, std::vector<std::string>& fields, DialogLogic& logic);

    virtual void beep() = 0;

    // Shows the help dialog box modally; returns help_box_button or 2 (the
    // box was cancelled or closed). A shell without windows answers
    // help_box_button.
    virtual int32_t help_box(const HelpBoxRequest& request);

    // A text a routine asked for and did not find (see MissingText). The
    // window and the terminal have already told the user; the headless shell
    // keeps a record of it.
    virtual void note_missing(const MissingText& missing);

    // A mask (its file as named, its number as asked for) was read; drew:
    // one of its blocks drew on the screen. Only the headless shell takes
    // note, for its snapshots.
    virtual void note_mask(std::string_view file, int32_t number, bool drew);
};

// The current shell. Before any set_shell (or after set_shell(nullptr)) it is
// a process-wide headless shell with an empty script.
Shell& shell();
// Makes s current; not owning: s must outlive its use. nullptr restores the
// built-in headless shell.
void set_shell(Shell* s);
