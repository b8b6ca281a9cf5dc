/*
 * Looks up the program's texts by number and checks that none is missing: the controls of the
 * dialogs, single strings and the captions and keys of menu 102. An id the tables do not hold
 * gives an empty text, so emptiness is the sign of a gap throughout. Stored texts with a
 * placeholder are meant for res_fill, so one test checks both the form of those texts and how a
 * value is put into them. The tests share no state and can run in any order.
 */
#include "platform/res/res.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/qwin/shell.h"

namespace {

// Every control a dialog shows a text on has one.
TEST(Res, EveryDialogControlHasItsText) {
    // The loop asks only for the ids listed here, so a control added to a dialog is not covered
    // until its id is added to this table.
    const std::pair<int32_t, std::vector<int32_t>> dialogs[] = {
        {dialog_about, {0, -1001, -1002, -1003, res_about_line, 1}},
        {dialog_picture, {0, help_box_button}},
        {dialog_picture_large, {0, help_box_button}},
        {dialog_temporary_save, {0, res_temporary_save_text, 1, 2}},
        {dialog_project, {0, -1010, -1009, 1, 2, 3}},
        {dialog_drives_projects, {0, -1010, -1011, 1, 2}},
        {dialog_load_reference, {0, res_load_caption_positive, res_load_caption_negative, -1025, 1, 1020, 1021}},
        {dialog_input_list, {0, res_input_list_text, -1002, 1, 2}},
        {dialog_load_transfer,
         {0, res_lt_from_position, res_lt_fixed_value, -1101, -1102, -1103, -1104, -1105, -1106, 1, 2,
          res_lt_bad_factor, res_lt_bad_value, res_lt_no_position, res_lt_no_reaction, res_lt_unit_force,
          res_lt_unit_moment, res_lt_unit_area_moment, res_lt_no_value}},
    };
    for (const auto& [dialog, controls] : dialogs) {
        for (const int32_t c : controls) EXPECT_FALSE(res_dialog_text(dialog, c).empty()) << dialog << " " << c;
    }
    // An unknown control of a known dialog and an unknown dialog both give an empty text instead
    // of an error.
    EXPECT_TRUE(res_dialog_text(dialog_project, 4).empty());
    EXPECT_TRUE(res_dialog_text(4711, 0).empty());
    for (const int32_t id : {res_program_title, res_exit_title, res_exit_question, res_help_title, res_help_missing,
                             res_calculator_title, res_calculator_missing, res_calculator_failed}) {
        EXPECT_FALSE(res_string(id).empty()) << id;
    }
    EXPECT_LE(res_string(res_program_title).size(), 80u);
    EXPECT_TRUE(res_string(3999).empty());
}

// The caption formats of dialog 122 and the texts with a value hold one
// placeholder, and no printf format.
TEST(Res, PlaceholdersAreOneAndNoFormat) {
    const std::string_view texts[] = {
        res_dialog_text(dialog_load_reference, res_load_caption_positive),
        res_dialog_text(dialog_load_reference, res_load_caption_negative),
        res_dialog_text(dialog_input_list, res_input_list_text),
        res_dialog_text(dialog_load_transfer, res_lt_bad_factor),
        res_dialog_text(dialog_load_transfer, res_lt_bad_value),
        res_string(res_exit_question),
        res_string(res_help_missing),
        res_string(res_calculator_failed),
    };
    for (const std::string_view t : texts) {
        const std::size_t at = t.find("{}");
        EXPECT_NE(at, std::string_view::npos) << t;
        // The search resumes one byte after the first hit. If there was none, at + 1 wraps from
        // npos to 0 and finds nothing again, so only the check for a first placeholder fails.
        EXPECT_EQ(t.find("{}", at + 1), std::string_view::npos) << t;
        EXPECT_EQ(t.find('%'), std::string_view::npos) << t;
    }
    // One call fills the first placeholder only, and a text without one comes back unchanged.
    EXPECT_EQ(res_fill("V{} und {}", 7), "V7 und {}");
    EXPECT_EQ(res_fill("%d %s {}", "x%n"), "%d %s x%n");
    EXPECT_EQ(res_fill("ohne", 3), "ohne");
    EXPECT_EQ(res_fill("{}", -2147483648LL), "-2147483648");
}

// Menu 102: every command the window procedures handle or grey has a
// caption, the shortcuts their key texts, and no caption a mnemonic.
TEST(Res, Menu102) {
    const std::pair<int32_t, std::string_view> keys[] = {
        {118, "F11"}, {119, "F12"}, {109, "Strg+C"}, {110, "Strg+V"}, {120, "Strg+L"}, {124, "Strg+I"}};
    for (const auto& [id, key] : keys) EXPECT_EQ(res_menu_key(id), key) << id;
    std::set<int32_t> ids;
    for (const ResMenu& m : res_menu_102()) {
        EXPECT_FALSE(m.caption.empty());
        EXPECT_EQ(m.caption.find('&'), std::string_view::npos) << m.caption;
        for (const ResMenuItem& i : m.items) {
            if (i.id == 0) continue;
            // insert reports false for an id already in the set, so a command that appears twice
            // in the menu fails here.
            EXPECT_TRUE(ids.insert(i.id).second) << i.id;
            EXPECT_FALSE(i.caption.empty()) << i.id;
            EXPECT_EQ(i.caption.find('&'), std::string_view::npos) << i.caption;
        }
    }
    // Comparing whole sets catches a command too many as well as one missing; a new menu command
    // must be added here.
    EXPECT_EQ(ids, (std::set<int32_t>{108, 109, 110, 111, 112, 113, 115, 118, 119, 120, 121, 124, 126, 127}));
    EXPECT_TRUE(res_menu_caption(0).empty());
    EXPECT_TRUE(res_menu_caption(125).empty());
}

}  // namespace
