#include "framework/project/posstore.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/project/handover.h"
#include "framework/project/pfad.h"
#include "framework/project/plan.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "incl/allgpf.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/skd_pos.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/headless_shell.h"
#include "platform/win/codepage.h"
#include "support/files.h"
#include "support/position_state.h"

namespace {

namespace fs = std::filesystem;
using testfiles::slurp;
using testfiles::spit;

// Records every call like RecordingOmnilib and, when the scripted status is
// 0, really copies the file (beside the target and renamed over it, as
// omnilib's copy does, so that a write-protected target is replaced).
class CopyingOmnilib : public RecordingOmnilib {
public:
    std::function<void()> during_copy;

    int32_t copyf(std::string_view source, std::string_view target) override {
        const int32_t st = RecordingOmnilib::copyf(source, target);
        if (during_copy) during_copy();
        if (st != 0) return st;
        const DosPathResult a = dos_map(omni_text(source));
        const DosPathResult b = dos_map(omni_text(target));
        if (!a.ok || !b.ok) return omni_bad_argument;
        // Beside the target, then renamed over it, as omnilib copies: a
        // read-only target is replaced, whoever runs the test.
        std::error_code ec;
        fs::path beside = b.path;
        beside += ".copy";
        fs::copy_file(a.path, beside, fs::copy_options::overwrite_existing, ec);
        if (!ec) fs::rename(beside, b.path, ec);
        return ec ? omni_io_error : omni_ok;
    }
};

// Writes of this process stop at `bytes` bytes of a file and then answer
// EFBIG, as a full disk answers ENOSPC (for a child process only).
bool limit_file_size(rlim_t bytes) {
    const rlimit limit{bytes, bytes};
    std::signal(SIGXFSZ, SIG_IGN);
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

constexpr std::string_view kPlanFolder = "C:\\SKELDAU\\W1\\D1\\";
constexpr int32_t kNumber = 12;

class PosStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        testfiles::reset_position_state();
        set_entry(2, kPlanFolder);
        set_entry(4, "C:\\ARBEIT\\");
        set_omnilib(&omni_);
        set_shell(&shell_);
        throw_on_exit();
    }
    void TearDown() override {
        testfiles::reset_position_state();
        set_exit_hook({});
        set_shell(nullptr);
        set_omnilib(nullptr);
    }
    static void set_entry(int32_t i, std::string_view p) { set_path_entry(i, p); }

    fs::path plan_dir() const { return drive_.root() / "SKELDAU" / "W1" / "D1"; }
    fs::path plan(const std::string& name) const { return plan_dir() / name; }
    fs::path work(const std::string& name) const { return drive_.root() / name; }
    fs::path arbeit(const std::string& name) const { return drive_.root() / "ARBEIT" / name; }

    // Record 12 of the plan file as laid out.
    static PlanRecord sample_record(std::string_view lock = "") {
        PlanRecord r;
        std::string head = "00100000000000000000    3";
        for (int i = 0; i < 14; ++i) head += "    0";
        r.set_slice(1, 95, head);
        r.set_slice(96, 145, lock);
        r.set_slice(246, 295, "Wohnhaus");
        r.set_slice(346, 361, "POSITION-A");
        r.set_slice(362, 366, "Q.407");
        return r;
    }
    std::string plan_bytes() const { return slurp(plan("plann")); }
    PlanRecord record(int32_t n) const {
        const std::string all = plan_bytes();
        return PlanRecord(std::string_view(all).substr(static_cast<std::size_t>(n - 1) * 400, 400));
    }

    // A project with position 12: its data files, work files, description
    // work copy, hand-over file and plan file.
    void lay_out(std::string_view lock = "") {
        fs::remove_all(drive_.root());
        fs::create_directories(plan_dir());
        fs::create_directories(drive_.root() / "ARBEIT");
        std::string all;
        for (int32_t n = 1; n <= 13; ++n) all += n == kNumber ? sample_record(lock).str() : PlanRecord().str();
        spit(plan("plann"), all);
        for (const char* f : {"dat0012.000", "dat0012.001", "dat0012.002", "dat0012.003", "dat0012.015",
                              "dat0012.016", "dat0012.017", "dat0012.020", "dat0012.101", "dat0012.205",
                              "dat0012.999", "dat0013.101", "dat0013.002"})
            spit(plan(f), std::string("old ") + f);
        spit(work("arb1"), "new 1");
        spit(work("arb16"), "new 16");
        spit(work("arb17"), "new 17");
        spit(arbeit("arb0"), "Erste Zeile\r\nZweite Zeile\r\n");
        spit(arbeit("arbi"), "");

        compos.reset();
        compos.number = kNumber;
        compos.name = Text<16>("POSITION-A");
        compos.file_flags = Text<20>("00100000000000000000");
        compos.ints[0] = 3;
        compos.title1 = Text<50>("Wohnhaus");
        compos.file1_name = Text<14>("dat0012.001");
        compos.type = Text<5>("Q.407");
        compos.type_index = 1;
        compos.version = Text<5>("4.50a");
        ASSERT_EQ(handover_write(unit_handover, compos, 2), 0);

        posfiles.reset();
        posfiles.work_count = 2;
        posfiles.work_files[0] = 16;
        posfiles.work_files[1] = 17;
        posfiles.program_types = {Text<5>("Q.407"), Text<5>("Q.407"), Text<5>("Q.407"), Text<5>("Q.407"),
                                  Text<5>("Q.407")};
        // The work files and the description are this run's (fetched or made).
        for (const int32_t n : {0, 1, 16, 17}) mark_work_file_made(n);
        skd_pos.reset();
        Plnini();
        omni_.clear();
    }
    bool present(const std::string& name) const { return fs::exists(plan(name)); }

    testfiles::ScratchDrive drive_;
    CopyingOmnilib omni_;
    HeadlessShell shell_;
};

TEST_F(PosStoreTest, StoreCopiesBackDeletesFreeFilesAndWritesTheRecord) {
    lay_out();
    int32_t status = -1;
    Pabspr(status);
    EXPECT_EQ(status, store_ok);

    // Work files and description stored.
    EXPECT_EQ(slurp(plan("dat0012.001")), "new 1");
    EXPECT_EQ(slurp(plan("dat0012.016")), "new 16");
    EXPECT_EQ(slurp(plan("dat0012.017")), "new 17");
    const std::string desc = slurp(plan("dat0012.000"));
    EXPECT_EQ(desc.substr(0, 68), Text<66>("Erste Zeile").str() + "\r\n");
    EXPECT_EQ(desc.size(), 25u * 68u);
    // Free files gone (use mark "0"), 15 and the marked ones kept; data file
    // 001 was marked "0" but has just been stored: it stays and is marked.
    for (const char* gone : {"dat0012.002", "dat0012.020", "dat0012.101", "dat0012.205", "dat0012.999"})
        EXPECT_FALSE(present(gone)) << gone;
    for (const char* kept : {"dat0012.003", "dat0012.015", "dat0013.101", "dat0013.002"})
        EXPECT_TRUE(present(kept)) << kept;
    // Nothing is left beside the replaced files.
    for (const auto& e : fs::directory_iterator(plan_dir()))
        EXPECT_EQ(e.path().filename().string().find(".new"), std::string::npos) << e.path();

    // The record in the plan file.
    const PlanRecord r = record(kNumber);
    EXPECT_EQ(r.slice(1, 20), "10100000000000011000");
    std::string ints = "    3";
    for (int i = 0; i < 11; ++i) ints += "    0";
    EXPECT_EQ(r.slice(21, 95), ints + "4.50a    0    0");
    EXPECT_EQ(r(96), '\0');
    EXPECT_EQ(r.slice(97, 145), std::string(49, ' '));
    EXPECT_EQ(r.slice(221, 245), Text<25>("01/02/2024 10:20:30").view());
    EXPECT_EQ(r.slice(246, 295), Text<50>("Wohnhaus").view());
    EXPECT_EQ(r.slice(346, 366), "POSITION-A      Q.407");
    EXPECT_EQ(record(13), PlanRecord());
    const auto dates = omni_.calls("modify_date");
    ASSERT_EQ(dates.size(), 1u);
    EXPECT_EQ(dates[0].args[0], "C:\\SKELDAU\\W1\\D1\\dat0012.001");
    EXPECT_EQ(omni_.count("Aktualisieren_SkeldauRZManager"), 1u);
    EXPECT_FALSE(skd_pos.on(plan_loaded));
    EXPECT_EQ(compos.title1, Text<50>("Wohnhaus"));  // the position keeps its titles
}

TEST_F(PosStoreTest, KeptFirstFileAndMissingWorkFiles) {
    lay_out();
    compos.file_flags = Text<20>("10100000000000000000");
    ASSERT_EQ(handover_write(unit_handover, compos, 2), 0);
    posfiles.keep_001 = 1;
    posfiles.work_count = 25;  // more than the list holds: 20 are used
    posfiles.work_files = {1, 16, 0, -4, 1000, 101};
    fs::remove(work("arb16"));
    fs::remove(arbeit("arb0"));
    int32_t status = -1;
    Pabspr(status);
    EXPECT_EQ(status, store_ok);
    EXPECT_EQ(slurp(plan("dat0012.001")), "old dat0012.001");  // kept from being stored back
    EXPECT_EQ(slurp(plan("dat0012.016")), "old dat0012.016");  // no work file: nothing to store
    EXPECT_EQ(slurp(plan("dat0012.000")), "old dat0012.000");  // no work copy: the description stays
    EXPECT_EQ(omni_.count("copyf"), 0u);
    EXPECT_FALSE(present("dat0012.017"));  // marked "0", not listed: free
    EXPECT_EQ(record(kNumber).slice(1, 20), "10100000000000010000");
}

TEST_F(PosStoreTest, FailedCopyStopsBeforeAnythingIsDeleted) {
    for (const int32_t failing : {0, 1, 2}) {
        SCOPED_TRACE(failing);
        lay_out();
        const std::string plan_before = plan_bytes();
        for (int32_t i = 0; i < failing; ++i) omni_.push_result("copyf", 0);
        omni_.push_result("copyf", omni_io_error);
        int32_t status = -1;
        Pabspr(status);
        EXPECT_EQ(status, store_copy_failed);
        const auto messages = omni_.calls("Error_Message");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].args[0].find("(Status 3)"), std::string::npos) << messages[0].args[0];
        EXPECT_EQ(omni_.count("copyf"), static_cast<std::size_t>(failing + 1));
        for (const char* kept : {"dat0012.002", "dat0012.020", "dat0012.101", "dat0012.999"})
            EXPECT_TRUE(present(kept)) << kept;
        EXPECT_EQ(plan_bytes(), plan_before);
        EXPECT_EQ(omni_.count("Aktualisieren_SkeldauRZManager"), 0u);
        EXPECT_FALSE(skd_pos.on(plan_loaded));
        EXPECT_FALSE(skd_pos.on(plan_slot1) || skd_pos.on(plan_slot2));
    }
}

// A work file that this run neither fetched nor made (left from another
// run, or kept after a fetch that failed) and a write-protected project stop
// the store before anything is copied or deleted.
TEST_F(PosStoreTest, StoreStopsBeforeAnyCopy) {
    struct Case {
        const char* what;
        std::function<void()> make;
        int32_t status;
        std::string said;
    };
    const std::vector<Case> cases{
        {"arb1 not fetched", [] { mark_work_file_made(1, false); }, store_foreign_work_file, "arb1"},
        {"fetch of 001 failed",
         [this] {
             omni_.push_result("copyf", omni_io_error);
             int32_t st = 0;
             Datu(kNumber, 1, 1, st);
             EXPECT_EQ(st, omni_io_error);
             omni_.clear();
         },
         store_foreign_work_file, "arb1"},
        {"description not written", [] { mark_work_file_made(0, false); }, store_foreign_work_file, "arb0"},
        {"work file 16 not fetched", [] { mark_work_file_made(16, false); }, store_foreign_work_file, "arb16"},
        {"write-protected project", [this] { omni_.push_result("Is_Projekt_Schreibgeschuzt", 1); },
         store_write_protected, "schreibgeschützt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lay_out();
        c.make();
        const std::string plan_before = plan_bytes();
        int32_t status = -1;
        Pabspr(status);
        EXPECT_EQ(status, c.status);
        const auto said = omni_.calls("Error_Message");
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(dos_to_utf8(said[0].args[0]).find(c.said), std::string::npos) << said[0].args[0];
        EXPECT_EQ(omni_.count("copyf"), 0u);
        for (const char* f : {"dat0012.000", "dat0012.001", "dat0012.002", "dat0012.016", "dat0012.101"})
            EXPECT_EQ(slurp(plan(f)), std::string("old ") + f);
        EXPECT_EQ(plan_bytes(), plan_before);
        EXPECT_FALSE(skd_pos.on(plan_loaded));
    }
}

// A description that could not be written into "arb0" is not stored: the
// old work copy is not the position's description.
TEST_F(PosStoreTest, DescriptionThatWasNotWrittenIsNotStored) {
    lay_out();
    const int child = testfiles::run_unprivileged([&] {
        if (!limit_file_size(1000)) return 2;  // the 25 lines take 1700 bytes
        Description lines;
        lines[0] = Text<66>("Neu");
        int32_t st = 0;
        Dat0as(8, lines, st, 0);
        if (st == 0) return 3;
        Pabspr(st);
        return st == store_foreign_work_file ? 0 : 4;
    });
    EXPECT_EQ(child, 0);
    EXPECT_EQ(slurp(arbeit("arb0")), "Erste Zeile\r\nZweite Zeile\r\n");
    EXPECT_EQ(slurp(plan("dat0012.000")), "old dat0012.000");
    EXPECT_TRUE(present("dat0012.002"));
}

// A plan record that cannot be written (a write-protected plan file, a full
// disk) is reported and the store answers a failure; the plan file keeps
// the record it held.
TEST_F(PosStoreTest, RecordThatCannotBeWrittenIsReported) {
    struct Case {
        const char* what;
        bool read_only;
        rlim_t limit;  // 0: none
    };
    // Record 12 begins at byte 4400.
    for (const Case& c : {Case{"write-protected plan file", true, 0}, Case{"file size limit", false, 4400}}) {
        SCOPED_TRACE(c.what);
        lay_out();
        const std::string plan_before = plan_bytes();
        if (c.read_only) fs::permissions(plan("plann"), fs::perms::owner_read | fs::perms::group_read);
        const int child = testfiles::run_unprivileged([&] {
            if (c.limit != 0 && !limit_file_size(c.limit)) return 2;
            int32_t st = -1;
            Pabspr(st);
            if (st != store_record_failed) return 3;
            const auto said = omni_.calls("Error_Message");
            if (said.size() != 1 || said[0].args[0].find("plann") == std::string::npos) return 4;
            return skd_pos.on(plan_loaded) ? 5 : 0;
        });
        EXPECT_EQ(child, 0);
        EXPECT_EQ(plan_bytes(), plan_before);
        EXPECT_EQ(slurp(plan("dat0012.016")), "new 16");  // the files were stored
    }
}

TEST_F(PosStoreTest, LockHolderDecidesWhetherTheStoreRuns) {
    struct Case {
        std::string lock;   // columns 96 to 145 of the record
        bool locking;       // position locking on
        int32_t omni_lock;  // IsPositionLocked's answer
        bool stored;
    };
    const std::vector<Case> cases{
        {"", false, 0, true},
        {"      .000", false, 0, true},
        {std::string("\0other", 6), false, 0, true},
        {"tester", false, 0, true},
        {"tester", true, 0, true},
        {"other", false, 0, false},
        {"other", true, 0, false},
        {"", true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lock + (c.locking ? " locking" : "") + " omni=" + std::to_string(c.omni_lock));
        lay_out(c.lock);
        skd_pos.set(plan_locking, c.locking ? 1 : 0);
        omni_.set_result("IsPositionLocked", c.omni_lock);
        const std::string plan_before = plan_bytes();
        int32_t status = -1;
        Pabspr(status);
        if (c.stored) {
            EXPECT_EQ(status, store_ok);
            EXPECT_EQ(record(kNumber)(96), '\0');
            EXPECT_EQ(omni_.count("LockPosition"), c.locking ? 1u : 0u);
        } else {
            EXPECT_EQ(status, store_locked);
            EXPECT_EQ(omni_.count("Message_LockPosition"), 1u);
            EXPECT_EQ(omni_.count("copyf"), 0u);
            EXPECT_EQ(omni_.count("LockPosition"), 0u);
            EXPECT_TRUE(present("dat0012.002"));
            EXPECT_TRUE(present("dat0012.101"));
            EXPECT_EQ(plan_bytes(), plan_before);
        }
        EXPECT_FALSE(skd_pos.on(plan_loaded));
    }
}

TEST_F(PosStoreTest, RecordTakenMeanwhileIsNotWrittenOver) {
    lay_out();
    const PlanRecord theirs = sample_record("other");
    omni_.during_copy = [&] {
        std::string all = plan_bytes();
        all.replace(static_cast<std::size_t>(kNumber - 1) * 400, 400, theirs.str());
        spit(plan("plann"), all);
    };
    int32_t status = -1;
    Pabspr(status);
    EXPECT_EQ(status, store_conflict);
    EXPECT_EQ(omni_.count("Error_Message"), 1u);
    EXPECT_EQ(record(kNumber), theirs);
    EXPECT_EQ(slurp(plan("dat0012.016")), "new 16");
}

TEST_F(PosStoreTest, OtherPositionsAndNoPlanRecord) {
    lay_out();
    compos.number = 40;  // the plan holds 13 positions
    ASSERT_EQ(handover_write(unit_handover, compos, 2), 0);
    int32_t status = -1;
    Pabspr(status);
    EXPECT_EQ(status, store_no_plan);
    EXPECT_EQ(omni_.count("Error_Message"), 1u);
    EXPECT_EQ(omni_.count("copyf"), 0u);
    EXPECT_FALSE(skd_pos.on(plan_loaded));
}

TEST_F(PosStoreTest, ViewOnlyPositionIsNotStored) {
    struct Case {
        bool mask;
        int32_t batch_mode;
        std::string title, text;
    };
    const std::vector<Case> cases{
        {true, 1, "Nur Ansicht", "Zeile zwei\n\rZeile drei"},
        {true, 3, "Nur Ansicht", "Zeile vier\n\rZeile f\xC3\xBC" "nf"},
        {true, 0, "Nur Ansicht", "Zeile zwei\n\rZeile drei"},
        {false, 1, "Nur ansehen", "Die Position ist nur zum Ansehen ge\xC3\xB6" "ffnet.\n\rSie wird nicht gespeichert."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        lay_out();
        shell_.reset();
        reset_posstore_hooks();
        if (c.mask) {
            posstore_hooks().mask_lines = [](std::string_view file, int32_t number, std::array<Text<80>, 24>& l) {
                if (file != kStoreMaskFile || number != 400) return false;
                l[0] = Text<80>("Nur Ansicht         abgeschnitten");
                l[1] = Text<80>("Zeile zwei");
                l[2] = Text<80>("Zeile drei");
                l[3] = Text<80>("Zeile vier");
                l[4] = Text<80>("Zeile f\x81nf");  // DOS code page
                return true;
            };
        }
        compos.batch_mode = c.batch_mode;
        comdru.param[27] = 1;
        const std::string plan_before = plan_bytes();
        int32_t status = -1;
        Pabspr(status);
        EXPECT_EQ(status, store_view_only);
        const auto ev = shell_.events();
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(ev[0].title, c.title);
        EXPECT_EQ(ev[0].text, c.text);
        EXPECT_EQ(ev[0].kind, BoxKind::ok);
        EXPECT_EQ(omni_.count("copyf"), 0u);
        EXPECT_FALSE(skd_pos.on(plan_loaded));
        EXPECT_EQ(plan_bytes(), plan_before);
        EXPECT_TRUE(present("dat0012.101"));
    }
}

TEST_F(PosStoreTest, TemporarySaveKeepsStepAndMarker) {
    struct Case {
        bool through_ippa;
        int16_t step;
        std::string_view ints_14_15;
    };
    for (const Case& c : {Case{true, 2, "    2    1"}, Case{false, 2, "    0    0"}}) {
        SCOPED_TRACE(c.through_ippa);
        lay_out();
        compos.temp_save_step = c.step;
        if (c.through_ippa) {
            Ippa();
        } else {
            int32_t status = -1;
            Pabspr(status);
            EXPECT_EQ(status, store_ok);
        }
        EXPECT_EQ(record(kNumber).slice(86, 95), c.ints_14_15);
        EXPECT_EQ(compos.temp_save_marker, 0);
    }
    // A program's own save hook replaces the default.
    lay_out();
    int32_t calls = 0;
    set_ippa_hook([&] { ++calls; });
    Ippa();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(omni_.count("copyf"), 0u);
}

TEST_F(PosStoreTest, DatuNamesAndArguments) {
    lay_out();
    struct Case {
        int32_t number, file, mode, status;
        std::vector<std::string> copy;  // the copy's arguments; empty: no copy
    };
    const std::vector<Case> cases{
        {12, 1, 1, 0, {"C:\\SKELDAU\\W1\\D1\\dat0012.001", "arb1"}},
        {12, 16, 2, 0, {"arb16", "C:\\SKELDAU\\W1\\D1\\dat0012.016"}},
        {7, 100, 1, datu_missing, {}},  // no such data file: nothing copied
        {12, 1, 3, iostat::bad_argument, {}},
        {12, 1000, 1, iostat::bad_argument, {}},
        {12, -1, 2, iostat::bad_argument, {}},
        {10000, 1, 1, iostat::bad_argument, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + "/" + std::to_string(c.file) + "/" + std::to_string(c.mode));
        omni_.clear();
        int32_t status = -1;
        Datu(c.number, c.file, c.mode, status);
        EXPECT_EQ(status, c.status);
        const auto copies = omni_.calls("copyf");
        if (c.copy.empty()) {
            EXPECT_TRUE(copies.empty());
        } else {
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(copies[0].args, c.copy);
        }
    }
    EXPECT_EQ(slurp(work("arb1")), "old dat0012.001");
    EXPECT_EQ(slurp(plan("dat0012.016")), "new 16");

    // A path that the copy could not take whole is refused.
    const std::string deep = "C:\\" + std::string(50, 'A') + "\\";
    set_entry(2, deep);
    omni_.clear();
    int32_t status = -1;
    Datu(12, 1, 1, status);
    EXPECT_EQ(status, iostat::bad_argument);
    EXPECT_EQ(omni_.count("copyf"), 0u);
}

TEST_F(PosStoreTest, ReadOnlyDataFile) {
    lay_out();
    fs::permissions(plan("dat0012.001"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    int32_t status = -1;
    Datu(kNumber, 1, 1, status);
    EXPECT_EQ(status, datu_read_only);
    EXPECT_EQ(omni_.count("copyf"), 0u);
    // Storing back is not refused.
    Datu(kNumber, 1, 2, status);
    EXPECT_EQ(status, 0);

    fs::permissions(plan("dat0012.001"), fs::perms::owner_read);
    skd_pos.set(plan_locking, 1);
    std::vector<int32_t> shown;
    bool cleaned = false;
    posstore_hooks().mask_message = [&](std::string_view file, int32_t number, std::string_view) {
        EXPECT_EQ(file, kStoreMaskFile);
        shown.push_back(number);
    };
    posstore_hooks().endmsk = [&] { cleaned = true; };
    omni_.clear();
    try {
        Datu(kNumber, 1, 1, status);
        ADD_FAILURE() << "the program goes on";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(shown, std::vector<int32_t>{-401});
    EXPECT_TRUE(cleaned);
    EXPECT_EQ(omni_.count("copyf"), 0u);
}

TEST_F(PosStoreTest, DescriptionReadAndWritten) {
    lay_out();
    const std::string content = std::string("Zeile 1\r\nA\0B\r\n\x1A Rest\r\n", 22) + std::string(70, 'x') + "\r\n";
    spit(plan("dat0012.000"), content);
    spit(arbeit("arb0"), content);
    Description d;
    int32_t status = -1;
    Dat0(unit_outputs, Text<14>("dat0012.000"), d, status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(d[0], Text<66>("Zeile 1"));
    EXPECT_EQ(d[1], Text<66>("A B"));
    EXPECT_TRUE(d[2].blank());
    EXPECT_EQ(d[3], Text<66>(std::string(66, 'x')));
    for (std::size_t i = 4; i < d.size(); ++i) EXPECT_TRUE(d[i].blank()) << i;
    EXPECT_EQ(find_unit(unit_outputs), nullptr);

    Dat0a(8, d, status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(d[1], Text<66>(std::string_view("A\0B", 3)));  // the work copy keeps its NULs

    // A missing description is made empty.
    Dat0(unit_outputs, Text<14>("dat0099.000"), d, status, 0);
    EXPECT_EQ(status, 0);
    for (const auto& l : d) EXPECT_TRUE(l.blank());
    EXPECT_TRUE(present("dat0099.000"));

    // Written whole: 25 lines of 66 characters, read back the same.
    Description w;
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = Text<66>("Beschreibung " + std::to_string(i + 1));
    Dat0s(unit_outputs, Text<14>("dat0012.000"), w, status, 0);
    EXPECT_EQ(status, 0);
    const std::string written = slurp(plan("dat0012.000"));
    ASSERT_EQ(written.size(), 25u * 68u);
    EXPECT_EQ(written.substr(66, 2), "\r\n");
    Dat0(unit_outputs, Text<14>("dat0012.000"), d, status, 0);
    EXPECT_EQ(d, w);
    Dat0as(8, w, status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(slurp(arbeit("arb0")), written);
}

TEST_F(PosStoreTest, DescriptionEditorHook) {
    Description d;
    d[0] = Text<66>("vorher");
    EXPECT_EQ(Dat0e(d), 1);  // without a screen: unchanged, go on
    EXPECT_EQ(d[0], Text<66>("vorher"));
    posstore_hooks().description_editor = [](Description& l) {
        l[0] = Text<66>("nachher");
        return 3;
    };
    EXPECT_EQ(Dat0e(d), 3);
    EXPECT_EQ(posfiles.editor_code, 3);
    EXPECT_EQ(d[0], Text<66>("nachher"));
}

TEST_F(PosStoreTest, DescriptionBlockOfAListing) {
    struct Case {
        int32_t title_flag;
        std::string type;
        bool plan_flag;
        bool has_lines;
        std::string heading;
    };
    const std::vector<Case> cases{
        {1, "Q.407", false, true, "POS.: POSITION-A   MEIN TITEL"},
        {0, "Q.407", false, true, "POS.: POSITION-A   LANGER NAME"},
        {1, "Q.407", true, false, "PLAN: POSITION-A   MEIN TITEL"},
        {1, "Q.526", false, false, "POS.: POSITION-A   MEIN TITEL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading + " " + c.type);
        lay_out();
        Description d;
        if (c.has_lines)
            for (std::size_t i = 0; i < 11; ++i) d[i] = Text<66>("Zeile " + std::to_string(i + 1));
        int32_t st = 0;
        Dat0s(unit_outputs, Text<14>("dat0012.000"), d, st, 0);
        ASSERT_EQ(st, 0);
        compos.type = Text<5>(c.type);
        skd_pos.set(plan_q_program, c.plan_flag ? 1 : 0);
        posstore_hooks().long_name = [](const Text<5>& number) {
            return number == "Q.407" ? Text<30>("LANGER NAME") : Text<30>();
        };
        ASSERT_EQ(open_unit(comdru.list_unit, work("liste"), OpenStatus::Unknown, Form::Formatted,
                            Access::Sequential, 0),
                  0);
        int32_t status = -1;
        Potxa(status, 0, c.title_flag, 40, "MEIN TITEL" + std::string(40, ' '));
        EXPECT_EQ(status, 0);
        close_unit(comdru.list_unit);

        std::vector<std::string> expected{"\\   1   0   1", "\\  30   0  21POSITIONSBESCHREIBUNG", "", "",
                                          c.heading, "", "", "\\  23   1   1"};
        if (c.has_lines && c.type != "Q.526") {
            for (int i = 1; i <= 11; ++i) expected.push_back("Zeile " + std::to_string(i));
            expected.emplace_back("");
        }
        std::vector<std::string> lines;
        const std::string text = slurp(work("liste"));
        for (std::size_t at = 0; at < text.size();) {
            const auto end = text.find("\r\n", at);
            ASSERT_NE(end, std::string::npos);
            lines.emplace_back(text_trim_right(std::string_view(text).substr(at, end - at)));
            at = end + 2;
        }
        EXPECT_EQ(lines, expected);
    }
}

TEST_F(PosStoreTest, LongNameFromTheProgramNameFile) {
    lay_out();
    // Record 343 of "pronamew" (58 bytes) for "Q.407".
    std::string file(343 * 58, ' ');
    file.replace(342 * 58 + 24, 30, Text<30>("W\x8eRMESCHUTZ").str());
    spit(arbeit("pronamew"), file);
    const auto& name = posstore_hooks().long_name;
    EXPECT_EQ(name(Text<5>("Q.407")), Text<30>("W\x8eRMESCHUTZ"));
    EXPECT_TRUE(name(Text<5>("Q.4x7")).blank());
    EXPECT_TRUE(name(Text<5>("Q.999")).blank());  // beyond the file
    fs::remove(arbeit("pronamew"));
    EXPECT_TRUE(name(Text<5>("Q.407")).blank());
}

}  // namespace
