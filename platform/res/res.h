// The resource texts of the program window: string 4000 (the frame window's
// title), the captions of menu 102 with the keys that reach their commands,
// the texts of the dialogs and of the window's own message boxes. German,
// UTF-8. A plain table, so that every shell, the dialogs' logic and the
// tests read the same texts.
//
// A text may hold one placeholder "{}" for a number or a name; res_fill puts
// the value in its place. Nothing here is a printf format: a "%" is a "%".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Strings.
inline constexpr int32_t res_program_title = 4000;        // the frame window's title
inline constexpr int32_t res_exit_title = 4100;           // the question before the window closes
inline constexpr int32_t res_exit_question = 4101;        //   "{}": the program's exit status
inline constexpr int32_t res_help_title = 4110;           // a help file that cannot be shown
inline constexpr int32_t res_help_missing = 4111;         //   "{}": the help file (DOS path)
inline constexpr int32_t res_calculator_title = 4120;     // no calculator on the desktop
inline constexpr int32_t res_calculator_missing = 4121;
inline constexpr int32_t res_calculator_failed = 4122;    //   "{}": the reason

// The text of string id; "" for an id that has none.
std::string_view res_string(int32_t id);

// Menu 102: its pop-up menus in order, each with its items (id 0 is a
// separator). Captions carry no mnemonics; key is the key text shown beside
// the caption ("" for none); the keys themselves are the key table's.
struct ResMenuItem {
    int32_t id = 0;
    std::string_view caption;
    std::string_view key;
};
struct ResMenu {
    std::string_view caption;
    std::span<const ResMenuItem> items;
};
std::span<const ResMenu> res_menu_102();
// Caption and key text of a command of menu 102; "" for an id it lacks.
std::string_view res_menu_caption(int32_t id);
std::string_view res_menu_key(int32_t id);

// The text of a dialog's control: control 0 is the dialog's caption, a
// negative control -c the label in front of control c. "" when there is
// none. Dialog ids as in platform/qwin/shell.h.
std::string_view res_dialog_text(int32_t dialog, int32_t control);

// Controls of the dialogs that carry a text of their own.
inline constexpr int32_t res_about_line = 1004;           // 103: a line under the title
inline constexpr int32_t res_temporary_save_text = 1001;  // 112: the question
inline constexpr int32_t res_input_list_text = 1001;      // 900: "{}": the program code
inline constexpr int32_t res_load_caption_positive = 1027;  // 122: caption formats, "{}":
inline constexpr int32_t res_load_caption_negative = 1028;  //   the reference's absolute value
inline constexpr int32_t res_load_text_width = 64;        // 122: characters of control 1025

// The load-transfer dialog's texts (dialog 901).
inline constexpr int32_t res_lt_from_position = 1110;    // radio button: a value of a position
inline constexpr int32_t res_lt_fixed_value = 1111;      // radio button: a fixed value
inline constexpr int32_t res_lt_bad_factor = 1120;       // "{}": the text typed
inline constexpr int32_t res_lt_bad_value = 1121;        // "{}": the text typed
inline constexpr int32_t res_lt_no_position = 1122;      // no position of the project exports
inline constexpr int32_t res_lt_no_reaction = 1123;      // OK without a reaction chosen
inline constexpr int32_t res_lt_unit_force = 1130;       // reaction kind 1
inline constexpr int32_t res_lt_unit_moment = 1131;      // kind 2
inline constexpr int32_t res_lt_unit_area_moment = 1132; // kind 3
inline constexpr int32_t res_lt_no_value = 1133;         // a reaction without a value

// format with its first "{}" replaced by value; a format without one is
// returned as it is.
std::string res_fill(std::string_view format, std::string_view value);
std::string res_fill(std::string_view format, int64_t value);
