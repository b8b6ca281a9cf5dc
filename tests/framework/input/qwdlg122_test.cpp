// Dialog 122 and the load-transfer command of the frame.
#include <gtest/gtest.h>

#include <cstdio>

#include "framework/files/pathtab.h"
#include "framework/input/fieldlist.h"
#include "framework/input/qwpump.h"
#include "incl/allgpf.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/headless_shell.h"
#include "support/loads.h"

namespace {

using Fields = std::vector<std::string>;

// The text of a taken-over load as the binding's Lwwert writes it: the
// value times the factor with "(f8.2,a1)" and the unit of the kind; this
// stand-in takes the block's value for every reference.
void load_text_stand_in(int32_t, int32_t kind, int32_t, int32_t, int32_t, double factor, double& value,
                        std::string_view, Text<64>& text) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8.2f %s", value * factor, kind == 2 ? "[kNm]" : "[kN]");
    text = Text<64>(buf);
}

class Qwdlg122Test : public ::testing::Test {
protected:
    void SetUp() override {
        loadcomm.reset();
        project_dialog.reset();
        window_hooks.reset();
        allgpf.reset();
        posted_events().reset();
        set_shell(&shell_);
        set_omnilib(&omni_);
        FieldHooks hooks;
        hooks.free_references = [](int32_t& negative, int32_t& positive) {
            negative = 5;
            positive = 8;
        };
        set_field_hooks(hooks);
        input_hooks().load_text = load_text_stand_in;
        project_dialog.plan_folder = std::string(testfiles::kLoadPlanFolder);
    }
    void TearDown() override {
        set_shell(nullptr);
        set_omnilib(nullptr);
        set_field_hooks({});
        input_hooks() = InputHooks{};
        loadcomm.reset();
        project_dialog.reset();
    }
    bool posted(PolledEvent& ev) {
        std::string text;
        return posted_events().fetch(ev, text);
    }

    testfiles::LoadProject project_;
    HeadlessShell shell_;
    RecordingOmnilib omni_;
};

// The caption is text 1027 or 1028 with the number in its place: never a
// format, whatever the number.
TEST_F(Qwdlg122Test, CaptionHoldsTheNumber) {
    const std::pair<int32_t, const char*> cases[] = {
        {7, "Übernommene Last V7"},         {-7, "Fester Lastwert Ü7"},
        {12345, "Übernommene Last V12345"}, {-99999, "Fester Lastwert Ü99999"},
        {0, "Übernommene Last V0"},         {-2147483647 - 1, "Fester Lastwert Ü2147483648"},
    };
    for (const auto& [reference, caption] : cases) {
        EXPECT_EQ(dialog122_caption(reference), caption) << reference;
    }
}

TEST_F(Qwdlg122Test, ShowsTheLoadAndKeepsOrRemovesTheBinding) {
    loadcomm.reference = -7;
    loadcomm.factor = 1.5;
    loadcomm.value = 10.0;
    struct Case {
        const char* script;
        int32_t reference;
    };
    const Case cases[] = {
        {"dialog 122 1", -7},
        {"dialog 122 2", -7},     // closed: the binding stays
        {"", -7},                 // unscripted: OK
        {"dialog 122 1021", 0},   // removed
        {"dialog 122 99\ndialog 122 1021", 0},
    };
    for (const Case& c : cases) {
        shell_.reset();
        shell_.load_script(c.script);
        loadcomm.reference = -7;
        int32_t reference = -7;
        qwdlg122(reference);
        EXPECT_EQ(reference, c.reference) << c.script;
        EXPECT_EQ(loadcomm.reference, c.reference) << c.script;
        EXPECT_EQ(last_dialog122_reference(), -7) << c.script;
        const auto ev = shell_.events();
        ASSERT_FALSE(ev.empty()) << c.script;
        EXPECT_EQ(ev[0].dialog_id, dialog_load_reference) << c.script;
        EXPECT_EQ(ev[0].fields_in, (Fields{"-7", "Fester Lastwert Ü7", "   15.00 [kN]"})) << c.script;
    }
    EXPECT_EQ(omni_.count("Center_Window"), 5u);
}

// Button 1020 runs the load-transfer dialog on top; a change of sign gives
// the smallest free number of the new sign, and dialog 122 shows it.
TEST_F(Qwdlg122Test, ChangeRunsTheLoadTransferDialog) {
    struct Case {
        const char* answer;  // of the load-transfer dialog
        int32_t reference;
        int32_t block_reference;
        const char* caption;
        const char* text;
    };
    const Case cases[] = {
        {"dialog 901 1 1 2 0 3 0 0 1", 8, 8, "Übernommene Last V8", "    6.50 [kN]"},
        {"dialog 901 1 2 1 20", -7, -7, "Fester Lastwert Ü7", "   20.00 [kN]"},
        {"dialog 901 2", -7, -7, "Fester Lastwert Ü7", "   15.00 [kN]"},
    };
    for (const Case& c : cases) {
        shell_.reset();
        loadcomm.reset();
        loadcomm.reference = -7;
        loadcomm.factor = 1.5;
        loadcomm.value = 10.0;
        shell_.load_script(std::string("dialog 122 1020\n") + c.answer + "\ndialog 122 1");
        int32_t reference = -7;
        qwdlg122(reference);
        EXPECT_EQ(reference, c.reference) << c.answer;
        EXPECT_EQ(loadcomm.reference, c.block_reference) << c.answer;
        const auto ev = shell_.events();
        ASSERT_EQ(ev.size(), 3u) << c.answer;
        EXPECT_EQ(ev[1].dialog_id, dialog_load_transfer) << c.answer;
        EXPECT_EQ(ev[2].fields_in, (Fields{std::to_string(c.reference), c.caption, c.text})) << c.answer;
    }
    // The last choice: reaction Mv of position 3 ... kept in the block.
    EXPECT_EQ(loadcomm.result, 0);
    shell_.reset();
    loadcomm.reset();
    loadcomm.reference = -7;
    shell_.load_script("dialog 122 1020\ndialog 901 1 1 2 0 3 0 0 1\ndialog 122 1");
    int32_t reference = -7;
    qwdlg122(reference);
    EXPECT_EQ(loadcomm.result, 1);
    EXPECT_EQ(loadcomm.reaction, 1);
    EXPECT_DOUBLE_EQ(loadcomm.value, 3.25);
    EXPECT_DOUBLE_EQ(loadcomm.factor, 2.0);
    EXPECT_EQ(text_trim_right(loadcomm.source_path.view()), std::string(testfiles::kLoadPlanFolder) + "dat0003");
}

// The load-transfer command hands the field the number the block carries:
// the one dialog 122 removed from the open field when the sign is the same,
// else the smallest free number of the sign.
TEST_F(Qwdlg122Test, LoadTransferCommandPostsTheReference) {
    struct Case {
        int32_t removed;
        const char* answer;
        int32_t kind, ready, reference;
    };
    const Case cases[] = {
        {0, "dialog 901 1 2 1 4", event_kind_load_negative, 120, -5},
        {0, "dialog 901 1 1 1 0 3 0 0 0", event_kind_load_positive, 121, 8},
        {-3, "dialog 901 1 2 1 4", event_kind_load_negative, 120, -3},
        {-3, "dialog 901 1 1 1 0 3 0 0 0", event_kind_load_positive, 121, 8},
        {3, "dialog 901 1 1 1 0 3 0 0 0", event_kind_load_positive, 121, 3},
        {3, "dialog 901 1 2 1 4", event_kind_load_negative, 120, -5},
    };
    for (const Case& c : cases) {
        shell_.reset();
        loadcomm.reset();
        loadcomm.reference = 77;
        loadcomm.removed_reference = c.removed;
        shell_.load_script(c.answer);
        posted_events().begin_poll("");
        EXPECT_EQ(frame_window_command(120), 0);
        PolledEvent ev;
        ASSERT_TRUE(posted(ev)) << c.removed << c.answer;
        EXPECT_EQ(ev.scan, 13);
        EXPECT_EQ(ev.kind, c.kind) << c.removed << c.answer;
        EXPECT_EQ(ev.ready, c.ready) << c.removed << c.answer;
        EXPECT_EQ(loadcomm.reference, c.reference) << c.removed << c.answer;
        EXPECT_EQ(loadcomm.result, 1);
    }

    // Every number of the sign taken: nothing posted, the user told.
    set_field_hooks({{}, {}, [](int32_t& negative, int32_t& positive) { negative = positive = 0; }});
    shell_.reset();
    shell_.load_script("dialog 901 1 2 1 4");
    posted_events().begin_poll("");
    frame_window_command(120);
    PolledEvent none;
    EXPECT_FALSE(posted(none));
    EXPECT_EQ(loadcomm.reference, 0);
    ASSERT_FALSE(shell_.events().empty());
    EXPECT_NE(shell_.events().back().text.find("vergeben"), std::string::npos);

    // Cancelled: nothing posted, the block's reference 0.
    shell_.reset();
    shell_.load_script("dialog 901 2");
    loadcomm.reference = 77;
    posted_events().begin_poll("");
    frame_window_command(120);
    PolledEvent ev;
    EXPECT_FALSE(posted(ev));
    EXPECT_EQ(loadcomm.reference, 0);
    EXPECT_EQ(loadcomm.result, 0);
}

// The dialog lists the window's plan folder: a last choice in another
// project is not shown first, one in this project is; before any switch
// the plan folder is path-table entry 2.
TEST_F(Qwdlg122Test, LoadTransferCommandListsTheWindowsProject) {
    const std::string here = std::string(testfiles::kLoadPlanFolder);
    struct Case {
        std::string window, last;
        const char* shown;
    };
    const Case cases[] = {
        {here, here + "dat0006", "6"},
        {here, "C:\\SKELDAU\\W8\\D1\\dat0006", "3"},
        {"", here + "dat0006", "6"},
    };
    for (const Case& c : cases) {
        shell_.reset();
        project_dialog.plan_folder = c.window;
        set_path_entry(2, here);
        loadcomm.source_path = Text<260>(c.last);
        shell_.load_script("dialog 901 2");
        frame_window_command(120);
        ASSERT_EQ(shell_.events().size(), 1u);
        EXPECT_EQ(shell_.events()[0].fields_in.at(3), c.shown) << c.window << " " << c.last;
        EXPECT_EQ(shell_.events()[0].fields_in.at(8), "3\n6");
    }
}

}  // namespace
