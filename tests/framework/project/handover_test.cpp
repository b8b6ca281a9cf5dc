#include "framework/project/handover.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/project/pfad.h"
#include "framework/project/posfiles.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "incl/comdru.h"
#include "incl/skd_pos.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/win/codepage.h"
#include "platform/win/dospath.h"
#include "support/files.h"
#include "support/position_state.h"

namespace {

// Builds a small DOS drive C in a scratch folder, so the hand-over works on real files while
// omnilib calls go to a recorder that can also be fed with answers.
class HandoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = testfiles::test_folder("handover");
        fs::create_directories(root_ / "ARBEIT");
        // Two plan folders with plans of 13 positions.
        for (const char* w : {"W1", "W4"}) {
            fs::create_directories(root_ / "SKELDAU" / w / "D1");
            // The plan's size sets its number of positions, 400 bytes for each: 5200 bytes make
            // 13, the limit that the lock tests rely on.
            std::ofstream(root_ / "SKELDAU" / w / "D1" / "PLANN", std::ios::binary) << std::string(13 * 400, ' ');
        }
        dos_clear_drives();
        dos_set_drive('C', root_);
        dos_set_current('C', "\\");
        testfiles::reset_position_state();
        set_entry(2, "C:\\SKELDAU\\W1\\D1\\");
        set_entry(4, "C:\\ARBEIT\\");
        std::ofstream(arbi()) << "";
        set_omnilib(&omni_);
        // Turns a program end into a ProgramExit that ends() can catch, so an expected end does
        // not stop the whole test run.
        throw_on_exit();
    }
    void TearDown() override {
        testfiles::reset_position_state();
        set_exit_hook({});
        // omni_ goes with the fixture, so the global pointer to it is cleared first.
        set_omnilib(nullptr);
        dos_clear_drives();
    }
    static void set_entry(int32_t i, std::string_view p) { set_path_entry(i, p); }
    fs::path arbi() const { return root_ / "ARBEIT" / "arbi"; }
    std::string arbi_text() const {
        std::ifstream in(arbi(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> arbi_lines() const {
        std::vector<std::string> lines;
        const std::string s = arbi_text();
        std::size_t at = 0;
        while (at < s.size()) {
            const auto end = s.find("\r\n", at);
            lines.push_back(s.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }
    // Counterpart of arbi_lines: puts the CRLF back after each entry, so changed lines return in
    // the file's own form. An empty list leaves an empty file.
    void write_lines(const std::vector<std::string>& lines) const {
        std::ofstream out(arbi(), std::ios::binary);
        for (const auto& l : lines) out << l << "\r\n";
    }
    // The reference position for write and read. Project path and its length stay unset, so a case
    // either passes path index 2 or fills in both for index 0.
    static COMPOS sample() {
        COMPOS p;
        p.number = 12;
        p.handed_on = 1;
        p.name = Text<16>("POSITION-A");
        p.file_flags = Text<20>("11000000000000010000");
        // Counting values make a shifted column visible; elements 1 and 12 get their own values
        // below.
        for (int i = 0; i < 15; ++i) p.ints[static_cast<std::size_t>(i)] = static_cast<int16_t>(i);
        p.ints[1] = 0;  // not view-only
        p.ints[12] = 410;
        p.reals[0] = 1.0F;
        p.reals[1] = -2.5F;
        p.title1 = Text<50>("Wohnhaus");
        p.title2 = Text<50>("Erdgeschoss");
        p.text34 = Text<34>("Text34");
        p.file1_name = Text<14>("dat0012.001");
        p.type = Text<5>("Q.407");
        p.type_index = 1;
        p.version = Text<5>("4.50a");
        p.program_title = Text<50>("WARMESCHUTZ");
        p.names14 = {Text<14>("dat0012.003"), Text<14>("dat0012.002"), Text<14>("dat0012.")};
        p.position_path = Text<80>("KALON1.EXE");
        p.position_path_len = 10;
        p.line20 = Text<14>();
        return p;
    }
    // True when f ended the program, with the code in exit_code_; false when f came back, leaving
    // exit_code_ as it was. Other exceptions pass through and fail the test.
    template <typename F>
    bool ends(F f) {
        try {
            f();
        } catch (const ProgramExit& e) {
            exit_code_ = e.code;
            return true;
        }
        return false;
    }

    fs::path root_;
    RecordingOmnilib omni_;
    int32_t exit_code_ = 0;
};

// Pins the layout of the lines: integers right-justified in 5 columns, reals in 10 with three
// decimals and no zero before the point, texts padded to their field width.
TEST_F(HandoverTest, WrittenLineByLine) {
    ASSERT_EQ(handover_write(7, sample(), 2), 0);
    const std::vector<std::string> expected{
        "11000000000000010000",
        "    0    0    2    3    4    5    6    7    8    9   10   11  410   13   14",
        "     1.000    -2.500      .000      .000      .000      .000      .000      .000"
        "      .000      .000      .000      .000      .000      .000      .000",
        "   12",
        "    1",
        Text<50>("Wohnhaus").str(),
        Text<50>("Erdgeschoss").str(),
        Text<34>("Text34").str(),
        "POSITION-A      ",
        "dat0012.001   ",
        "Q.407",
        "    1",
        "4.50a",
        Text<50>("WARMESCHUTZ").str(),
        "dat0012.003   ",
        "dat0012.002   ",
        "dat0012.      ",
        "C:\\SKELDAU\\W1\\D1\\",
        "KALON1.EXE",
        "              ",
    };
    EXPECT_EQ(arbi_lines(), expected);
    EXPECT_EQ(find_unit(7), nullptr);
    EXPECT_EQ(omni_.calls().size(), 0u);  // locking off: no unlock

    // Path index 0: the given project path with its length.
    COMPOS p = sample();
    p.project_path = Text<80>("D:\\SKELDAU\\W9\\D1\\xyz");
    p.project_path_len = 17;
    handover_write(7, p, 0);
    EXPECT_EQ(arbi_lines().at(17), "D:\\SKELDAU\\W9\\D1\\");
}

TEST_F(HandoverTest, ReadBack) {
    COMPOS w = sample();
    w.line20 = Text<14>("rest");
    handover_write(7, w, 2);
    COMPOS r;
    // Starts from a non-zero value to tell "left alone" from "read as 0": the file holds .000 for
    // this element.
    r.reals[3] = 9.0F;
    handover_read(7, r);
    EXPECT_EQ(r.number, 12);
    EXPECT_EQ(r.handed_on, 1);
    EXPECT_EQ(r.file_flags, w.file_flags);
    EXPECT_EQ(r.ints[11], 11);
    // Both "  410" here and "Q.407" in the next test have a 4 as the third of their five
    // characters, and 4 is what comes back.
    EXPECT_EQ(r.ints[12], 4);  // 410 is read back as 4
    EXPECT_EQ(r.ints[14], 14);
    EXPECT_EQ(r.reals[0], 0.0F);  // the reals are not taken over
    EXPECT_EQ(r.reals[3], 9.0F);
    EXPECT_EQ(r.title1, w.title1);
    EXPECT_EQ(r.name, "POSITION-A");
    EXPECT_EQ(r.file1_name, "dat0012.001");
    EXPECT_EQ(r.version, "4.50a");
    EXPECT_EQ(r.names14[2], "dat0012.");
    EXPECT_EQ(r.project_path, "C:\\SKELDAU\\W1\\D1\\");
    EXPECT_EQ(r.project_path_len, 17);
    EXPECT_EQ(r.position_path_len, 10);
    EXPECT_EQ(r.line20, "rest");
    // The length is that of the text without padding: 4 for "rest" in its 14 characters.
    EXPECT_EQ(r.line20_len, 4);
    EXPECT_EQ(find_unit(7), nullptr);
    EXPECT_EQ(omni_.calls().size(), 0u);  // locking off: entry 2 and omnilib untouched
    EXPECT_EQ(path_entry(2), "C:\\SKELDAU\\W1\\D1\\");
    EXPECT_EQ(comdru.param[27], 0);
}

// Edits the written lines to see how single fields react to control characters, excess length and
// a missing last line.
TEST_F(HandoverTest, TextsAreCutAtControlCharacters) {
    handover_write(7, sample(), 2);
    std::vector<std::string> lines = arbi_lines();
    // Ten characters and 40 NULs fill the 50 of the title exactly. This field is not cut: it comes
    // back with 39 blanks and a full stop in place 50.
    lines[5] = std::string("Haus 12345") + std::string(40, '\0');
    // The explicit length 12 keeps the text behind the NUL; a plain literal would stop at it.
    lines[6] = std::string("zweiter\0Rest", 12);
    lines[8] = std::string("NAME\x01XYZ");
    // Ten characters more than the field holds; the first 50 are kept.
    lines[13] = std::string(60, 'P');
    lines[1] = "    0    1    2    3    4    5    6    7    8    9   10   11Q.407   13   14";
    // The 19 lines left are still enough for the read, while 18 end the program in
    // ShortOrBrokenFileEndsTheProgram.
    lines.pop_back();  // no line 20
    write_lines(lines);

    COMPOS r;
    r.line20 = Text<14>("bleibt");
    r.line20_len = 6;
    r.ints[1] = 1;
    handover_read(7, r);
    EXPECT_EQ(r.title1.view(), "Haus 12345" + std::string(39, ' ') + ".");
    EXPECT_EQ(r.title2, "zweiter");
    EXPECT_EQ(r.name, "NAME");
    EXPECT_EQ(r.program_title, std::string(50, 'P'));
    EXPECT_EQ(r.ints[12], 4);
    EXPECT_EQ(r.line20, "bleibt");
    EXPECT_EQ(r.line20_len, 6);
}

// ints[1] equal to 1 marks the position view-only. The read turns that into 1 in print slots 27
// and 30 of comdru, a side effect outside the COMPOS it fills.
TEST_F(HandoverTest, ViewOnlyPositionSetsThePrintSlots) {
    COMPOS w = sample();
    w.ints[1] = 1;
    handover_write(7, w, 2);
    handover_read(7, compos);
    EXPECT_EQ(comdru.param[27], 1);
    EXPECT_EQ(comdru.param[30], 1);
}

// Unusable content goes the same way in the three cases of the table: one open-error message, unit
// 7 closed, a non-zero exit code.
TEST_F(HandoverTest, ShortOrBrokenFileEndsTheProgram) {
    handover_write(7, sample(), 2);
    std::vector<std::string> lines = arbi_lines();
    struct Case {
        const char* what;
        std::vector<std::string> lines;
    };
    std::vector<std::string> short_file(lines.begin(), lines.begin() + 18);
    std::vector<std::string> bad_number = lines;
    bad_number[3] = "  1x2";
    const Case cases[] = {{"18 lines", short_file}, {"bad number", bad_number}, {"empty", {}}};
    for (const Case& c : cases) {
        write_lines(c.lines);
        omni_.clear();
        COMPOS r;
        EXPECT_TRUE(ends([&] { handover_read(7, r); })) << c.what;
        EXPECT_NE(exit_code_, 0) << c.what;
        EXPECT_EQ(omni_.count("Error_Message_Openan"), 1u) << c.what;
        EXPECT_EQ(find_unit(7), nullptr) << c.what;
    }
    fs::remove(arbi());
    COMPOS r;
    EXPECT_TRUE(ends([&] { handover_read(7, r); }));
    EXPECT_NE(exit_code_, 0);
}

TEST_F(HandoverTest, LockingTakesAndReleasesTheLock) {
    skd_pos.set(plan_locking, 1);
    COMPOS w = sample();
    w.project_path = Text<80>("C:\\SKELDAU\\W4\\D1\\");
    w.project_path_len = 17;
    handover_write(7, w, 0);
    ASSERT_EQ(omni_.count("UnLockPosition"), 1u);
    EXPECT_EQ(omni_.calls("UnLockPosition")[0].args, (std::vector<std::string>{"12", "C:\\SKELDAU\\W1\\D1\\"}));

    omni_.clear();
    omni_.user_name = "meier";
    handover_read(7, compos);
    EXPECT_EQ(path_entry(2), "C:\\SKELDAU\\W4\\D1\\");
    // One atomic step: no separate test before the lock.
    EXPECT_EQ(omni_.count("IsPositionLocked"), 0u);
    ASSERT_EQ(omni_.count("LockPosition"), 1u);
    EXPECT_EQ(omni_.calls("LockPosition")[0].args,
              (std::vector<std::string>{"12", "meier", "C:\\SKELDAU\\W4\\D1\\"}));
}

TEST_F(HandoverTest, PositionHeldByAnotherUserIsNotTakenOver) {
    skd_pos.set(plan_locking, 1);
    handover_write(7, sample(), 2);
    // Both hooks write into one list, so the order is checked too: the clean-up first, then the
    // chain.
    std::vector<std::string> steps;
    handover_hooks().endmsk = [&] { steps.push_back("Endmsk"); };
    handover_hooks().chain = [&](std::string_view c) { steps.push_back("chain " + std::string(c)); };
    omni_.clear();
    // Queues the answer that the next LockPosition call gives.
    omni_.push_result("LockPosition", omni_locked_by_other);
    COMPOS r;
    EXPECT_TRUE(ends([&] { handover_read(7, r); }));
    EXPECT_EQ(exit_code_, kExitFailure);  // the chain came back: still no success
    EXPECT_EQ(omni_.count("Message_LockPosition"), 1u);
    EXPECT_EQ(omni_.count("Error_Message"), 0u);
    EXPECT_EQ(omni_.count("UnLockPosition"), 0u);  // the lock is the other user's
    EXPECT_EQ(steps, (std::vector<std::string>{"Endmsk", "chain STAPEL"}));
    EXPECT_EQ(find_unit(7), nullptr);
}

// A take-over that fails for any other reason says what failed, takes no
// lock it should not, neither shows the lock message nor chains, and ends
// as a failure.
TEST_F(HandoverTest, TakeOverThatCannotLockSaysWhy) {
    struct Case {
        const char* what;
        int32_t number;
        std::string project;  // hand-over line 18
        int32_t lock_answer;  // LockPosition's answer, when it is asked
        bool locks;           // LockPosition is asked
        std::string said;     // in the message
    };
    // The plans hold 13 positions, so 0 and 14 lie just outside, and 99999 fills the
    // five-character number column. ARBEIT exists without a PLANN, W9 does not exist, and the
    // three ".." climb past the root of drive C. For an answer without wording of its own the
    // message gives the status number.
    const std::vector<Case> cases{
        {"no lock file can be made", 12, "C:\\SKELDAU\\W1\\D1\\", omni_io_error, true, "Sperrdatei"},
        {"lock refused", 12, "C:\\SKELDAU\\W1\\D1\\", omni_bad_argument, true, "nicht angenommen"},
        {"other lock failure", 12, "C:\\SKELDAU\\W1\\D1\\", omni_start_failed, true, "Status 5"},
        {"number 0", 0, "C:\\SKELDAU\\W1\\D1\\", 0, false, "nur die Positionen 1 bis 13"},
        {"beyond the plan", 14, "C:\\SKELDAU\\W1\\D1\\", 0, false, "nur die Positionen 1 bis 13"},
        {"number 99999", 99999, "C:\\SKELDAU\\W1\\D1\\", 0, false, "nur die Positionen 1 bis 13"},
        {"folder without a plan", 1, "C:\\ARBEIT\\", 0, false, "keine Positionen"},
        {"path out of the drive", 12, "C:\\SKELDAU\\..\\..\\..\\etc\\", 0, false, "nicht erreichbar"},
        {"missing folder", 12, "C:\\SKELDAU\\W9\\D1\\", 0, false, "nicht erreichbar"},
    };
    skd_pos.set(plan_locking, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COMPOS w = sample();
        w.number = c.number;
        w.project_path = Text<80>(c.project);
        w.project_path_len = static_cast<int32_t>(c.project.size());
        handover_write(7, w, 0);
        std::vector<std::string> steps;
        handover_hooks().endmsk = [&] { steps.push_back("Endmsk"); };
        handover_hooks().chain = [&](std::string_view s) { steps.push_back("chain " + std::string(s)); };
        // Has to follow the write, whose own UnLockPosition would break the count of 0 below.
        omni_.clear();
        omni_.push_result("LockPosition", c.lock_answer);
        COMPOS r;
        EXPECT_TRUE(ends([&] { handover_read(7, r); }));
        EXPECT_EQ(exit_code_, kExitFailure);
        EXPECT_EQ(omni_.count("LockPosition"), c.locks ? 1u : 0u);
        EXPECT_EQ(omni_.count("Message_LockPosition"), 0u);
        EXPECT_EQ(omni_.count("UnLockPosition"), 0u);
        const auto said = omni_.calls("Error_Message");
        ASSERT_EQ(said.size(), 1u);
        // The message is in the DOS character set; once converted, it can be searched for the
        // texts of the table.
        const std::string text = dos_to_utf8(said[0].args[0]);
        EXPECT_NE(text.find("Position " + std::to_string(c.number)), std::string::npos) << text;
        EXPECT_NE(text.find(c.said), std::string::npos) << text;
        // Clean-up without the chain to STAPEL, which belongs to a position held by another user.
        EXPECT_EQ(steps, std::vector<std::string>{"Endmsk"});
        EXPECT_EQ(find_unit(7), nullptr);
    }
}

// A chain away that is to come back keeps the lock this run took (and the
// ones it was handed); after the hand-back only the handed ones are left.
TEST_F(HandoverTest, AChainThatComesBackKeepsTheTakenLock) {
    skd_pos.set(plan_locking, 1);
    handover_write(7, sample(), 2);
    handover_read(7, compos);
    // Between read and write this run holds position 12, so number and folder are passed.
    keep_taken_lock_across_chain();
    handover_write(7, compos, 2);
    // The write has given the lock back; number 0 says that this run has none to keep.
    keep_taken_lock_across_chain();
    const auto kept = omni_.calls("keep_lock_across_chain");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].args, (std::vector<std::string>{"12", "C:\\SKELDAU\\W1\\D1\\"}));
    EXPECT_EQ(kept[1].args.at(0), "0");
}

// A program that holds its position reads the hand-over file again into a
// copy: the fields as the take-over reads them, but no lock, no plan folder
// entry and no print setting taken from it.
TEST_F(HandoverTest, ACopyReadTakesNothingOver) {
    skd_pos.set(plan_locking, 1);
    COMPOS w = sample();
    w.ints[1] = 1;  // view-only: the take-over sets print slots 27 and 30
    // Another folder than path entry 2 holds, so a read that changed the entry would show.
    w.project_path = Text<80>("C:\\SKELDAU\\W4\\D1\\");
    w.project_path_len = 17;
    handover_write(7, w, 0);
    omni_.clear();
    COMPOS copy, taken;
    handover_read_copy(7, copy);
    EXPECT_EQ(copy.name, w.name);
    EXPECT_EQ(copy.ints[1], 1);
    // slice counts from 1 and includes its end: characters 1 to 8.
    EXPECT_EQ(copy.title1.slice(1, 8), "Wohnhaus");
    EXPECT_EQ(copy.project_path.trimmed(), "C:\\SKELDAU\\W4\\D1\\");
    EXPECT_TRUE(omni_.calls().empty());
    EXPECT_EQ(path_entry(2), "C:\\SKELDAU\\W1\\D1\\");
    EXPECT_EQ(comdru.param[27], 0);
    EXPECT_EQ(comdru.param[30], 0);
    // lock_number is the position whose lock this run took, 0 for none; after the take-over below
    // it is 12.
    EXPECT_EQ(posfiles.lock_number, 0);
    EXPECT_EQ(find_unit(7), nullptr);

    // The take-over of the same file does all three.
    handover_read(7, taken);
    EXPECT_EQ(taken.name, copy.name);
    EXPECT_EQ(omni_.count("LockPosition"), 1u);
    EXPECT_EQ(path_entry(2), "C:\\SKELDAU\\W4\\D1\\");
    EXPECT_EQ(comdru.param[27], 1);
    EXPECT_EQ(posfiles.lock_number, 12);
}

// The lock this run took is given back once: by the hand-back, or by the
// run's end after a failure or a release that failed; never when the run
// took none.
TEST_F(HandoverTest, TakenLockIsGivenBackOnce) {
    skd_pos.set(plan_locking, 1);
    // The write sends one UnLockPosition even with no read before it; release_taken_lock then adds
    // none.
    handover_write(7, sample(), 2);
    release_taken_lock();  // none taken yet
    EXPECT_EQ(omni_.count("UnLockPosition"), 1u);  // only the hand-back's
    // The locks a chain handed to this run go back with the run's end.
    EXPECT_EQ(omni_.count("release_handed_locks"), 1u);

    omni_.clear();
    handover_read(7, compos);
    // The first call gives the lock back and forgets it, so the second has nothing to release.
    release_taken_lock();
    release_taken_lock();
    ASSERT_EQ(omni_.count("UnLockPosition"), 1u);
    EXPECT_EQ(omni_.calls("UnLockPosition")[0].args, (std::vector<std::string>{"12", "C:\\SKELDAU\\W1\\D1\\"}));

    omni_.clear();
    handover_read(7, compos);
    // The write has released the lock, so the call that follows adds nothing: 1 in all.
    handover_write(7, compos, 2);
    release_taken_lock();
    EXPECT_EQ(omni_.count("UnLockPosition"), 1u);

    // A hand-back whose release cannot change the lock file: the run's end
    // tries once more; a release the lock refuses is not tried again.
    for (const int32_t answer : {omni_io_error, omni_not_held}) {
        SCOPED_TRACE(answer);
        omni_.clear();
        handover_read(7, compos);
        omni_.push_result("UnLockPosition", answer);
        handover_write(7, compos, 2);
        release_taken_lock();
        release_taken_lock();
        // With omni_io_error there is one try by the write, one by the first release_taken_lock
        // and none by the second: 2. With omni_not_held the write's try stays the last one: 1.
        EXPECT_EQ(omni_.count("UnLockPosition"), answer == omni_io_error ? 2u : 1u);
    }

    // Another user's lock is not this run's; the locks a chain handed to
    // this run go back with the refused take-over.
    omni_.clear();
    omni_.push_result("LockPosition", omni_locked_by_other);
    // A chain hook that comes back lets the refused take-over reach its program end, which ends()
    // catches.
    handover_hooks().chain = [](std::string_view) {};
    EXPECT_TRUE(ends([&] { handover_read(7, compos); }));
    EXPECT_EQ(omni_.count("release_handed_locks"), 1u);
    release_taken_lock();
    EXPECT_EQ(omni_.count("UnLockPosition"), 0u);
}

// Plsir and Pllir pass the fields one by one; they have to give the same file and the same values
// as the COMPOS forms.
TEST_F(HandoverTest, SystemFormsOfTheRoutines) {
    const COMPOS w = sample();
    ASSERT_EQ(Plsir(7, w.name, w.number, w.handed_on, w.file_flags, w.ints, w.reals, w.title1, w.title2, w.text34,
                    w.file1_name, w.type, w.version, w.program_title, w.names14, w.type_index, 2, 0, Text<80>(),
                    w.position_path_len, w.position_path, w.line20),
              0);
    const std::string written = arbi_text();
    handover_write(7, w, 2);
    EXPECT_EQ(arbi_text(), written);

    Text<16> name;
    int32_t number = 0, handed = 0, type_index = 0, plen = 0, qlen = 0, l20 = 3;
    Text<20> flags;
    std::array<int16_t, 15> ints{};
    std::array<float, 15> reals{};
    Text<50> t1, t2, title;
    Text<34> t34;
    Text<14> t14, line20("alt");
    Text<5> type, version;
    std::array<Text<14>, 3> names;
    Text<80> ppath, qpath;
    Pllir(7, name, number, handed, flags, ints, reals, t1, t2, t34, t14, type, version, title, names, type_index,
          plen, ppath, qlen, qpath, l20, line20);
    EXPECT_EQ(name, w.name);
    EXPECT_EQ(number, 12);
    EXPECT_EQ(ints[12], 4);
    EXPECT_EQ(plen, 17);
    EXPECT_EQ(qpath, "KALON1.EXE");
    EXPECT_EQ(l20, 0);  // line 20 is there, blank
}

// Ldatena copies the position's data file 001 to the work file "arb1" and Sdatena copies it back.
// Position number 12 gives the name "dat0012", path entry 2 the folder.
TEST_F(HandoverTest, WorkFileOfTheFirstDataFile) {
    // The file has to exist although copyf is only recorded: without it Ldatena gives
    // datu_missing, as at the end of this test.
    std::ofstream(root_ / "SKELDAU" / "W1" / "D1" / "dat0012.001") << "daten";
    compos.number = 12;
    compos.name = Text<16>("POS-A");
    std::vector<std::string> shown;
    handover_hooks().show_position_name = [&](std::string_view t) { shown.emplace_back(t); };
    int32_t status = -1;
    Ldatena(status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(shown.empty());  // locking off
    EXPECT_TRUE(work_file_ours(1));
    skd_pos.set(plan_locking, 1);
    // A failure of copyf comes back unchanged in Sdatena's status; the program goes on.
    omni_.push_result("copyf", 5);
    Sdatena(status);
    EXPECT_EQ(status, 5);
    Ldatena(status);
    ASSERT_EQ(shown.size(), 1u);
    // One blank, then the name with the padding of its 16 characters.
    EXPECT_EQ(shown[0], " POS-A           ");
    const auto copies = omni_.calls("copyf");
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0].args, (std::vector<std::string>{"C:\\SKELDAU\\W1\\D1\\dat0012.001", "arb1"}));
    EXPECT_EQ(copies[1].args, (std::vector<std::string>{"arb1", "C:\\SKELDAU\\W1\\D1\\dat0012.001"}));

    // A new position has no data file 001: nothing is copied, and the work
    // file lying there is not the position's.
    fs::remove(root_ / "SKELDAU" / "W1" / "D1" / "dat0012.001");
    omni_.clear();
    // The earlier fetch had marked the work file as the position's; this call has to take that
    // mark back.
    Ldatena(status);
    EXPECT_EQ(status, datu_missing);
    EXPECT_EQ(omni_.count("copyf"), 0u);
    EXPECT_FALSE(work_file_ours(1));
}

// A fetch that fails stops the take-over: a message, the clean-up, the lock
// this run took given back, and the end as a failure.
TEST_F(HandoverTest, FailedFetchEndsTheTakeOver) {
    skd_pos.set(plan_locking, 1);
    for (const int32_t copy_status : {omni_io_error, datu_read_only}) {
        SCOPED_TRACE(copy_status);
        // Each round takes the lock anew, since the failed fetch of the round before gave it back.
        handover_write(7, sample(), 2);
        handover_read(7, compos);
        bool cleaned = false;
        handover_hooks().endmsk = [&] { cleaned = true; };
        // Replaces the copy step, so the chosen status reaches Ldatena directly. Unlike
        // datu_missing, these two end the program.
        handover_hooks().copy_data_file = [&](int32_t, int32_t, int32_t) { return copy_status; };
        omni_.clear();
        int32_t status = -1;
        EXPECT_TRUE(ends([&] { Ldatena(status); }));
        EXPECT_EQ(exit_code_, kExitFailure);
        EXPECT_TRUE(cleaned);
        const auto said = omni_.calls("Error_Message");
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].args[0].find("dat0012.001"), std::string::npos) << said[0].args[0];
        EXPECT_NE(said[0].args[0].find("arb1"), std::string::npos) << said[0].args[0];
        ASSERT_EQ(omni_.count("UnLockPosition"), 1u);
        EXPECT_EQ(omni_.calls("UnLockPosition")[0].args[0], "12");
    }
}

// "arbi" is written beside the old file and renamed over it: a write that
// fails leaves the old file whole, and a reader that holds the old file
// keeps it.
TEST_F(HandoverTest, HandOverIsReplacedWhole) {
    ASSERT_EQ(handover_write(7, sample(), 2), 0);
    const std::string before = arbi_text();
    const fs::path held = root_ / "ARBEIT" / "arbi.held";
    // The second name keeps the old file's data reachable. Writing in place would change the held
    // text too; a rename swaps the directory entry and leaves that data alone.
    fs::create_hard_link(arbi(), held);
    COMPOS other = sample();
    other.name = Text<16>("POSITION-B");
    ASSERT_EQ(handover_write(7, other, 2), 0);
    EXPECT_NE(arbi_text(), before);
    EXPECT_EQ(testfiles::slurp(held), before);

    // A write that stops at 300 bytes (as on a full disk).
    const std::string now = arbi_text();
    // The size limit and the ignored signal stay in the child process. Its codes: 0 when the write
    // reported failure as wanted, 1 when it reported success, 2 when the limit could not be set.
    const int child = testfiles::run_unprivileged([&] {
        const rlimit limit{300, 300};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        // By default this signal kills the process; when it is ignored, the write fails with an
        // error that handover_write can report.
        std::signal(SIGXFSZ, SIG_IGN);
        return handover_write(7, sample(), 2) != 0 ? 0 : 1;
    });
    EXPECT_EQ(child, 0);
    // The file in place holds POSITION-B and the failed write was POSITION-A, so even a partly
    // overwritten file would show.
    EXPECT_EQ(arbi_text(), now);
    for (const auto& e : fs::directory_iterator(root_ / "ARBEIT"))
        EXPECT_EQ(e.path().filename().string().find(".new"), std::string::npos) << e.path();
}

}  // namespace
