// The input sequence: which steps run in which order, when the resume
// screen shows, and when the work file is written.
#include "programs/kalon1/kaloe.h"

#include <deque>
#include <string>
#include <vector>

#include "framework/files/pathtab.h"
#include "incl/commal.h"
#include "incl/compos.h"
#include "framework/project/posfiles.h"
#include "incl/kalon1.h"
#include "kalon1_screen_fixture.h"
#include "programs/thermal/workfile.h"

namespace kalon1_test {
namespace {

class KaloeTest : public Kalon1ScreenTest {
protected:
    void SetUp() override {
        Kalon1ScreenTest::SetUp();
        commal.unit = {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14};
        set_path_entry(4, "C:\\");
        compos.reset();
        kalon1.reset();
        Klndat();
        kalo.mask_file(1) = Text<12>("KLNMAS.MSK");
        fs::remove(work_file());
    }
    void TearDown() override {
        kaloe_steps() = kaloe_default_steps();
        kalon1.reset();
        Kalon1ScreenTest::TearDown();
    }
    fs::path work_file() const { return drive_.root() / "arb1"; }
    bool saved() const { return fs::exists(work_file()) && fs::file_size(work_file()) > 0; }

    // Each step answers with the next of its codes and notes that it ran
    // (with the input step as it saw it).
    void script_steps(std::deque<int32_t> one, std::deque<int32_t> two, std::deque<int32_t> three) {
        codes_ = {std::move(one), std::move(two), std::move(three)};
        ran_.clear();
        auto step = [this](int32_t n) {
            return [this, n](int32_t& code) {
                // "L": the resume screen's list of steps was left to the step's fields.
                ran_.push_back(std::to_string(n) + (kalon1.input_step == n ? "" : "?") +
                               (mpull.list_size == 0 ? "" : "L"));
                std::deque<int32_t>& q = codes_[static_cast<std::size_t>(n - 1)];
                code = q.empty() ? 3 : q.front();
                if (!q.empty()) q.pop_front();
            };
        };
        kaloe_steps() = {step(1), step(2), step(3)};
    }
    std::string ran() const {
        std::string s;
        for (const std::string& r : ran_) s += r + " ";
        return s;
    }

    std::vector<std::deque<int32_t>> codes_;
    std::vector<std::string> ran_;
};

TEST_F(KaloeTest, ANewCalculationRunsItsStepsAndSavesAfterTheLast) {
    struct Case {
        std::deque<int32_t> one, two, three;
        std::string ran;
        bool saved;
        int32_t navigation;
    };
    const Case cases[] = {
        {{1}, {1}, {1}, "1 2 3 ", true, 1},
        {{0}, {4}, {0}, "1 2 3 ", true, 0},         // any other code goes on
        {{2}, {}, {}, "1 ", false, 2},              // back from the first step leaves
        {{5}, {}, {}, "1 ", false, 5},
        {{1}, {3}, {}, "1 2 ", false, 3},           // Esc leaves from any step
        {{1}, {1}, {3}, "1 2 3 ", false, 3},
        {{1, 1}, {5, 1}, {1}, "1 2 1 2 3 ", true, 1},  // back from step 2 to step 1
        {{1}, {1, 1}, {2, 1}, "1 2 3 2 3 ", true, 1},  // back from step 3 to step 2
    };
    for (const Case& c : cases) {
        fs::remove(work_file());
        mark_work_file_made(1, false);
        kalon1.reset();
        kalon1.menu_state = 1;
        script_steps(c.one, c.two, c.three);
        int32_t status = 0;
        Kaloe(status);
        EXPECT_EQ(ran(), c.ran);
        EXPECT_EQ(saved(), c.saved) << c.ran;
        EXPECT_EQ(work_file_ours(1), c.saved) << c.ran;  // the store takes it back only then
        EXPECT_EQ(kalon1.navigation, c.navigation) << c.ran;
        EXPECT_TRUE(shell_.events().empty()) << c.ran;  // no resume screen, no message
    }
}

// Under the simplified component method or for an alteration, step 2 is
// passed over both ways, though the input step goes through 2.
TEST_F(KaloeTest, TheEnvelopeStepIsPassedOverUnderHeaderWords23And24) {
    for (const int32_t word : {23, 24}) {
        fs::remove(work_file());
        kalon1.reset();
        kalon1.menu_state = 1;
        Klndat();
        script_steps({1, 1}, {}, {5, 1});
        // The method is the one the first step leaves in the data area.
        auto first = kaloe_steps().step1;
        kaloe_steps().step1 = [first, word](int32_t& code) {
            kalo.word(word) = 1;
            first(code);
        };
        int32_t status = 0;
        Kaloe(status);
        EXPECT_EQ(ran(), "1 3 1 3 ") << word;
        EXPECT_TRUE(saved()) << word;
        EXPECT_EQ(kalon1.input_step, 3);
    }
}

// An existing calculation starts and ends on the resume screen: Esc there
// leaves without saving, 4 saves at once, any step chosen runs from there.
TEST_F(KaloeTest, TheResumeScreenOfAnExistingCalculation) {
    struct Case {
        std::string keys;
        std::string ran;
        bool saved;
    };
    const Case cases[] = {
        // A digit of the numbered list takes its step at once.
        {"key Esc", "", false},
        {"text 4", "", true},
        {"text 3\ntext 4", "3 ", true},
        {"text 2\ntext 4", "2 3 ", true},
        {"text 3\nkey Esc", "3 ", false},
        {"text 3\ntext 1\ntext 4", "3 1 2 3 ", true},
        // Enter keeps the step shown: 1 first, 4 at the end.
        {"key Enter\nkey Enter", "1 2 3 ", true},
    };
    for (const Case& c : cases) {
        fresh_screen();
        kalo.mask_file(1) = Text<12>("KLNMAS.MSK");
        fs::remove(work_file());
        kalon1.reset();
        kalon1.menu_state = 3;
        script_steps({1, 1}, {1, 1}, {1, 1});
        script(c.keys);
        int32_t status = 0;
        Kaloe(status);
        EXPECT_EQ(ran(), c.ran) << c.keys;
        EXPECT_EQ(saved(), c.saved) << c.keys;
        EXPECT_EQ(mpull.help_stem.view(), "kalosn    ");
    }
}

// A position stored by a temporary save at step 2 offers steps 1 and 2
// only; header word 23 takes step 2 away.
TEST_F(KaloeTest, TheResumeScreenOffersTheStepsReached) {
    struct Case {
        int16_t marker, stored;
        int32_t word23;
        std::vector<int32_t> marks;  // entry marks 1 to 4
    };
    const Case cases[] = {
        {0, 0, 0, {0, 0, 0, 0}},
        {1, 2, 0, {0, 0, 1, 1}},
        {1, 3, 0, {0, 0, 0, 1}},
        {1, 2, 1, {0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        fresh_screen();
        Klndat();
        kalo.word(23) = c.word23;
        compos.ints[14] = c.marker;
        compos.ints[13] = c.stored;
        script("key Esc");
        std::vector<int32_t> marks;
        int32_t size = 0;
        peek_after(0, [&] {
            for (std::size_t i = 0; i < 4; ++i) marks.push_back(mpull.entry_mark[i]);
            size = mpull.list_size;
            if (c.marker == 1 && c.stored == 2 && c.word23 == 0) save_picture("kalon1_resume");
        });
        int32_t code = 0, step = 1;
        Ms0(code, step, Text<12>("KLNMAS.MSK"), kMaskResume);
        EXPECT_EQ(code, 3);
        EXPECT_EQ(step, 1);
        EXPECT_EQ(marks, c.marks) << c.marker << " " << c.stored << " " << c.word23;
        EXPECT_EQ(size, 4);
    }
}

// Until the envelope has its screen, its step says so and passes the
// closing stop's code on.
// The second step is the building envelope: without a component it sends
// the user back to the list; with one it opens, and Esc leaves it with the
// code the sequence ends on.
TEST_F(KaloeTest, TheSecondStepIsTheEnvelope) {
    fresh_screen();
    kalo.mask_file(1) = Text<12>("KLNMAS.MSK");
    int32_t code = -1;
    script("key Enter");
    kaloe_default_steps().step2(code);
    EXPECT_EQ(code, 5);
    kalo.word(KALO::kWordComponents) = 1;
    kalo.type_bits(1) = KALO::type_bit(1);
    script("key Esc");
    kaloe_default_steps().step2(code);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(cell_shadow()->dump_cells().find("nicht vorhanden"), std::string::npos);
    EXPECT_EQ(missing_masks_, 0);
}

// A work file that cannot be loaded is never edited or saved over: the
// message, and the sequence is left as by Esc, with no step reached (so no
// temporary save is offered).
TEST_F(KaloeTest, AWorkFileThatCannotBeLoadedIsLeftAlone) {
    const std::string broken = "kein Arbeitsdatensatz";
    testfiles::spit(work_file(), broken);
    kalon1.menu_state = 3;
    kalon1.input_step = 2;
    script_steps({1}, {1}, {1});
    script("text 4");
    int32_t status = 0;
    Kaloe(status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(ran(), "");
    EXPECT_EQ(kalon1.navigation, 3);
    EXPECT_EQ(kalon1.input_step, 0);
    EXPECT_EQ(testfiles::slurp(work_file()), broken);
    EXPECT_EQ(shown_entries(), std::vector<int32_t>{kMsgWorkFileRefused});
    EXPECT_EQ(missing_masks_, 0);
}

}  // namespace
}  // namespace kalon1_test
