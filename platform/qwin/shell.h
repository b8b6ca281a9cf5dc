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

// Numbered dialogs of the resource library, plus omnilib's input-list dialog.
inline constexpr int32_t dialog_about = 103;            // fields: [0] program parameter
inline constexpr int32_t dialog_picture = 109;
inline constexpr int32_t dialog_picture_large = 116;
inline constexpr int32_t dialog_temporary_save = 112;   // answer nonzero = save
inline constexpr int32_t dialog_project = 113;
inline constexpr int32_t dialog_drives_projects = 114;
inline constexpr int32_t dialog_load_reference = 122;
inline constexpr int32_t dialog_input_list = 900;       // fields: [0] program code, [1] list name in/out

// True when answer is one of the buttons of kind.
bool box_answer_fits(BoxKind kind, int32_t answer);
// The first button of kind: OK or Yes.
int32_t box_default_answer(BoxKind kind);
// "ok", "ok-cancel", "yes-no", "yes-no-cancel".
std::string_view box_kind_name(BoxKind kind);

// The help dialog box (dialog 109, or 116): lines of help text in a
// fixed-pitch line-drawing font and below or beside them a picture, painted
// by the framework into an image of its frame, with one button (1008).
// Geometry in pixels, relative to the program window's client origin.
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

    virtual void beep() = 0;

    // Shows the help dialog box modally; returns help_box_button or 2 (the
    // box was cancelled or closed). A shell without windows answers
    // help_box_button.
    virtual int32_t help_box(const HelpBoxRequest& request);
};

// The current shell. Before any set_shell (or after set_shell(nullptr)) it is
// a process-wide headless shell with an empty script.
Shell& shell();
// Makes s current; not owning: s must outlive its use. nullptr restores the
// built-in headless shell.
void set_shell(Shell* s);
