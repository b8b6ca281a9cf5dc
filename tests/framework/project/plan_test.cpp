#include "framework/project/plan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

#include "framework/project/install.h"
#include "framework/files/openan.h"
#include "framework/project/pfad.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "incl/qwmeta.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/win/dospath.h"
#include "platform/win/fsys.h"
#include "platform/fsys_faults.h"
#include "support/files.h"

namespace {

// A position record: name in 346-361, lock holder in 96-145.
std::string record(std::string_view name, std::string_view holder = "") {
    std::string r(400, ' ');
    r.replace(0, 20, "10000000000000000000");
    r.replace(95, holder.size(), holder);
    r.replace(245, 7, "Titel 1");
    r.replace(295, 7, "Titel 2");
    r.replace(345, name.size(), name);
    r.replace(361, 5, "Q.407");
    return r;
}

class PlanTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = testfiles::test_folder("plan");
        fs::create_directories(folder());
        dos_clear_drives();
        dos_set_drive('C', root_);
        dos_set_current('C', "\\");
        allgpf.reset();
        skd_pos.reset();
        compos.reset();
        qwmeta.reset();
        const std::string_view p = "C:\\SKELDAU\\W1\\D1\\";
        set_path_entry(2, p);
        set_omnilib(&omni_);
        throw_on_exit();
    }
    void TearDown() override {
        close_all_units();
        set_pofnz_hook({});
        set_exit_hook({});
        set_omnilib(nullptr);
        dos_clear_drives();
    }
    fs::path folder() const { return root_ / "SKELDAU" / "W1" / "D1"; }
    fs::path plann() const { return folder() / "PLANN"; }
    std::string plan_bytes() const {
        std::ifstream in(plann(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void write_plan(int records) const {
        std::string s;
        for (int n = 1; n <= records; ++n) s += record("POS" + std::to_string(n));
        std::ofstream(plann(), std::ios::binary) << s;
    }
    // Another program writes record n of the plan file meanwhile.
    void write_record_outside(int n, const std::string& r) const {
        std::fstream f(plann(), std::ios::binary | std::ios::in | std::ios::out);
        f.seekp((n - 1) * 400);
        f.write(r.data(), 400);
    }
    std::string file_record(int n) const { return plan_bytes().substr(static_cast<std::size_t>((n - 1) * 400), 400); }

    // Plwr of a record held in memory with integer 13 = 410.
    void store(int n, std::string_view name) {
        std::array<int16_t, 15> ints{};
        ints[12] = 410;
        std::array<float, 15> reals{};
        reals[0] = 1.0F;
        Text<50> t1("neu 1"), t2("neu 2");
        ASSERT_EQ(Plwr(n, 3, Text<20>("11000000000000000000"), ints, reals, t1, t2, Text<34>("Text"),
                       Text<16>(name), Text<5>("Q.407")),
                  0);
    }

    fs::path root_;
    RecordingOmnilib omni_;
};

TEST_F(PlanTest, RecordCountIsSizeDividedBy400) {
    std::ofstream(plann(), std::ios::binary) << std::string(1999, ' ');
    skd_pos.set(plan_loaded, 1);
    skd_pos.set(plan_locking, 1);
    Plnini();
    EXPECT_EQ(skd_pos.plan_size, 1999);
    EXPECT_EQ(skd_pos.plan_count, 4);
    EXPECT_FALSE(skd_pos.on(plan_loaded));
    EXPECT_TRUE(skd_pos.on(plan_locking));
}

TEST_F(PlanTest, SlotsLoadOnceWriteBackOnceAndFree) {
    write_plan(5);
    Plnini();
    EXPECT_EQ(Plnlad(2), 0);
    EXPECT_EQ(Plnlad(1), -1);
    ASSERT_NE(plan_record(5), nullptr);
    EXPECT_EQ(plan_record(5)->slice(346, 361), std::string_view("POS5            "));
    EXPECT_EQ(plan_record(6), nullptr);
    EXPECT_EQ(plan_record(0), nullptr);

    // Nothing changed: no manager refresh.
    const std::string before = plan_bytes();
    EXPECT_EQ(Plnfre(1), 0);
    EXPECT_EQ(omni_.count("Aktualisieren_SkeldauRZManager"), 0u);
    EXPECT_TRUE(skd_pos.on(plan_loaded));  // slot 2 still holds it
    EXPECT_EQ(Plnfre(2), 0);
    EXPECT_FALSE(skd_pos.on(plan_loaded));
    EXPECT_TRUE(skd_pos.table.empty());
    EXPECT_EQ(Plnfre(2), -1);
    EXPECT_EQ(plan_bytes(), before);

    // A changed record: written back, the manager told once.
    Plnlad(2);
    Plnlad(1);
    store(2, "NEU");
    Plnfre(1);
    Plnfre(2);
    EXPECT_EQ(omni_.count("Aktualisieren_SkeldauRZManager"), 1u);
    EXPECT_EQ(file_record(2).substr(345, 16), "NEU             ");
    EXPECT_EQ(file_record(3), record("POS3"));
}

TEST_F(PlanTest, WriteBackKeepsChangesMadeMeanwhile) {
    write_plan(6);
    Plnini();
    Plnlad(1);
    store(3, "MEINE");
    // Meanwhile another program changes record 5 and appends record 7.
    write_record_outside(5, record("FREMD"));
    write_record_outside(7, record("NEU7"));
    EXPECT_EQ(Plnfre(1), 0);
    EXPECT_EQ(file_record(3).substr(345, 16), "MEINE           ");
    EXPECT_EQ(file_record(5), record("FREMD"));
    EXPECT_EQ(file_record(7), record("NEU7"));
}

TEST_F(PlanTest, RecordTakenByAnotherUserIsNotStoredOver) {
    write_plan(4);
    Plnini();
    omni_.user_name = "ich";
    Plnlad(1);
    store(2, "MEINE");
    const std::string theirs = record("POS2", "anderer");
    write_record_outside(2, theirs);
    EXPECT_EQ(Plnfre(1), plan_conflict);
    EXPECT_EQ(file_record(2), theirs);

    // Taken meanwhile by ourselves (or set free): ours is written.
    Plnlad(1);
    store(2, "MEINE");
    write_record_outside(2, record("POS2", "ich"));
    EXPECT_EQ(Plnfre(1), 0);
    EXPECT_EQ(file_record(2).substr(345, 16), "MEINE           ");
}

TEST_F(PlanTest, WriteBackWaitsForTheFileLock) {
    write_plan(4);
    Plnini();
    Plnlad(1);
    store(1, "MEINE");
    std::atomic<bool> held{false};
    std::thread other([&] {
        const int fd = ::open(plann().c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        ::flock(fd, LOCK_EX);
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string r = record("POS1", "anderer");
        ASSERT_EQ(::pwrite(fd, r.data(), 400, 0), 400);
        ::flock(fd, LOCK_UN);
        ::close(fd);
    });
    while (!held) std::this_thread::yield();
    const auto t0 = std::chrono::steady_clock::now();
    // The write-back reads record 1 only after the other program is done:
    // it sees the other user's lock and keeps the record.
    EXPECT_EQ(Plnfre(1), plan_conflict);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200));
    other.join();
    EXPECT_EQ(file_record(1), record("POS1", "anderer"));
}

TEST_F(PlanTest, RecordInTheTable) {
    write_plan(3);
    Plnini();
    Plnlad(1);
    compos.version = Text<5>("4.50a");
    compos.user_name = Text<50>("benutzer");
    compos.second_text = Text<50>("zweiter");
    compos.date1 = Text<25>("01/02/2024");
    compos.date2 = Text<25>("03/04/2024");
    std::array<int16_t, 15> ints{};
    for (int i = 0; i < 15; ++i) ints[static_cast<std::size_t>(i)] = static_cast<int16_t>(i + 1);
    ints[12] = 410;
    std::array<float, 15> reals{};
    reals[0] = 1.0F;
    Text<50> t1("eigener Titel"), t2("noch einer");
    ASSERT_EQ(Plwr(2, 3, Text<20>("10100000000000000000"), ints, reals, t1, t2, Text<34>("Text 34"),
                   Text<16>("POSNAME"), Text<5>("Q.407")),
              0);
    const PlanRecord& r = *plan_record(2);
    EXPECT_EQ(r.slice(1, 20), "10100000000000000000");
    EXPECT_EQ(r.slice(21, 80), "    1    2    3    4    5    6    7    8    9   10   11   12");
    EXPECT_EQ(r.slice(81, 95), "4.50a   14   15");
    EXPECT_EQ(r.slice(96, 145), Text<50>("benutzer").view());
    EXPECT_EQ(r.slice(146, 195), Text<50>("zweiter").view());
    EXPECT_EQ(r.slice(196, 245), "01/02/2024               03/04/2024               ");
    // The record keeps its titles; the caller's are blanked.
    EXPECT_EQ(r.slice(246, 252), "Titel 1");
    EXPECT_EQ(r.slice(296, 302), "Titel 2");
    EXPECT_TRUE(t1.blank());
    EXPECT_TRUE(t2.blank());
    EXPECT_EQ(r.slice(346, 400), Text<55>("POSNAME         Q.407Text 34").view());
    EXPECT_TRUE(skd_pos.on(plan_changed));

    // Outside the plan: refused.
    EXPECT_EQ(Plwr(4, 3, Text<20>(), ints, reals, t1, t2, Text<34>(), Text<16>(), Text<5>()),
              iostat::bad_record_number);
}

TEST_F(PlanTest, RecordStraightIntoTheFile) {
    write_plan(3);
    std::string old = record("ALT", "halter");
    old.replace(145, 10, "zweitertxt");
    write_record_outside(2, old);
    int32_t flag = 0;
    Openan(3, flag, 5, "PLANN", open_old, form_unformatted, access_direct, 400, 2, 10);
    compos.version = Text<5>("4.50a");
    std::array<int16_t, 15> ints{};
    std::array<float, 15> reals{};
    Text<50> t1("Titel A"), t2("Titel B");
    ASSERT_EQ(Plwr(2, 3, Text<20>("01000000000000000000"), ints, reals, t1, t2, Text<34>("T"), Text<16>("NEU"),
                   Text<5>("Q.318")),
              0);
    const std::string r = file_record(2);
    EXPECT_EQ(r.substr(0, 20), "01000000000000000000");
    EXPECT_EQ(r.substr(80, 5), "4.50a");
    EXPECT_EQ(r.substr(95, 150), old.substr(95, 150));  // columns 96-245 kept from the file
    EXPECT_EQ(r.substr(245, 7), "Titel A");
    EXPECT_EQ(r.substr(295, 7), "Titel B");
    EXPECT_EQ(r.substr(345, 21), "NEU             Q.318");
    EXPECT_EQ(omni_.count("Aktualisieren_SkeldauRZManager"), 1u);
    ASSERT_NE(find_unit(3), nullptr);
    EXPECT_EQ(find_unit(3)->path().filename(), "tttt");
}

// Straight into the file, a number outside its records is refused and the
// plan keeps its length and bytes.
TEST_F(PlanTest, RecordOutsideThePlanFileIsRefused) {
    write_plan(3);
    const std::string before = plan_bytes();
    std::array<int16_t, 15> ints{};
    std::array<float, 15> reals{};
    Text<50> t1, t2;
    for (const int32_t n : {0, 4, 200, 201}) {
        SCOPED_TRACE(n);
        int32_t flag = 0;
        Openan(3, flag, 5, "PLANN", open_old, form_unformatted, access_direct, 400, 2, 10);
        EXPECT_EQ(Plwr(n, 3, Text<20>("00100000000000000000"), ints, reals, t1, t2, Text<34>(), Text<16>("NEU"),
                       Text<5>("Q.318")),
                  iostat::bad_record_number);
        close_all_units();
        EXPECT_EQ(plan_bytes(), before);
    }
}

// A record that cannot be written (here: writes stop at 400 bytes of a
// file, as on a full disk; the layer writes its buffer out at the close) is
// answered as a failure, straight into the file and at the write-back, and
// the file keeps what it held.
TEST_F(PlanTest, RecordThatCannotBeWrittenIsAFailure) {
    write_plan(3);
    const std::string before = plan_bytes();
    const int child = testfiles::run_unprivileged([&] {
        const rlimit limit{400, 400};
        std::signal(SIGXFSZ, SIG_IGN);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        int32_t flag = 0;
        Openan(3, flag, 5, "PLANN", open_old, form_unformatted, access_direct, 400, 2, 10);
        std::array<int16_t, 15> ints{};
        std::array<float, 15> reals{};
        Text<50> t1, t2;
        if (Plwr(2, 3, Text<20>("01000000000000000000"), ints, reals, t1, t2, Text<34>(), Text<16>("NEU"),
                 Text<5>("Q.318")) == 0)
            return 3;
        close_all_units();
        Plnini();
        Plnlad(1);
        plan_record(2)->set_slice(346, 361, "NEU");
        return Plnfre(1) == plan_write_failed ? 0 : 4;
    });
    EXPECT_EQ(child, 0);
    EXPECT_EQ(plan_bytes(), before);
}

TEST_F(PlanTest, DataFileNames) {
    struct Case {
        int32_t position, file;
        const char* name;
        int32_t result;
    };
    const Case cases[] = {
        {7, 1, "dat0007.001   ", 0},   {12, 105, "dat0012.105   ", 0}, {9999, 999, "dat9999.999   ", 0},
        {10000, 1, "              ", 1}, {1, 1000, "              ", 1}, {-1, 1, "              ", 1},
    };
    for (const Case& c : cases) {
        Text<14> name("x");
        EXPECT_EQ(Posnsr(c.position, c.file, name), c.result) << c.position << "/" << c.file;
        EXPECT_EQ(name.view(), c.name) << c.position << "/" << c.file;
    }
}

TEST_F(PlanTest, NumberedOutputs) {
    struct Case {
        int32_t batch_mode, counter, requested;
        int32_t number;   // 0: refused
        int32_t counter_after;
    };
    const Case cases[] = {
        {0, 4, 0, 105, 5},     {0, 2, 3, 103, 103},  {0, 200, 3, 103, 200}, {5, 0, 0, 102, 2},
        {5, 1000, 0, 102, 2},  {5, 7, 0, 108, 8},    {5, 2, 3, 103, 103},   {0, 898, 0, 999, 899},
        {0, 899, 0, 0, 899},   {0, 0, 900, 0, 0},    {0, 0, -90, 0, 0},
    };
    compos.number = 12;
    for (const Case& c : cases) {
        compos.batch_mode = c.batch_mode;
        compos.ints[0] = static_cast<int16_t>(c.batch_mode == 5 ? 0 : c.counter);
        compos.batch_output_counter = c.batch_mode == 5 ? c.counter : 0;
        Text<14> name;
        Text<80> path;
        int32_t unit = 0, status = -5, len = 0;
        Pofnz(c.requested, name, 0, unit, status, path, len);
        const int32_t after = c.batch_mode == 5 ? compos.batch_output_counter : compos.ints[0];
        EXPECT_EQ(after, c.counter_after) << c.batch_mode << " " << c.counter << " " << c.requested;
        if (c.number == 0) {
            EXPECT_NE(status, 0);
            EXPECT_TRUE(name.blank());
            continue;
        }
        EXPECT_EQ(status, 0);
        EXPECT_EQ(unit, 11);
        EXPECT_EQ(name, "dat0012." + std::to_string(c.number));
        EXPECT_EQ(path, "C:\\SKELDAU\\W1\\D1\\" + name.trimmed());
        EXPECT_EQ(len, 28);
    }

    // Open flag 1 opens the file on unit 11; a program's own routine replaces it.
    compos.batch_mode = 0;
    compos.ints[0] = 0;
    Text<14> name;
    Text<80> path;
    int32_t unit = 0, status = 0, len = 0;
    Pofnz(0, name, 1, unit, status, path, len);
    EXPECT_NE(find_unit(11), nullptr);
    EXPECT_TRUE(fs::exists(folder() / "dat0012.101"));
    set_pofnz_hook([](const int32_t&, Text<14>& n, const int32_t&, int32_t& u, int32_t& s, Text<80>&, int32_t&) {
        n = Text<14>("eigen");
        u = 42;
        s = 0;
    });
    Pofnz(0, name, 1, unit, status, path, len);
    EXPECT_EQ(name, "eigen");
    EXPECT_EQ(unit, 42);
}

// The files an installation lays out for a project, byte for byte: the
// manager's state file (records of 52 bytes, a 16-bit length and 50
// characters for each path), "$.NAM", "PLANN", "POSITN" (600-byte records
// of 20 entries of 30 characters), "STEUERN" and "NAMPR.TXT".
TEST_F(PlanTest, InstalledProjectFiles) {
    const fs::path seed = root_ / "seed";
    fs::create_directories(seed);
    for (const char* f : {"versv", "stapcom", "pronamew", "BCONF", "skeldau.ini", "skeldrz.ini"})
        std::ofstream(seed / f, std::ios::binary) << "";
    const fs::path inst = root_ / "inst";
    ASSERT_TRUE(install_layout(inst, seed).ok());
    ASSERT_TRUE(project_create(1, "Haus").ok());
    int32_t number = 0;
    ASSERT_TRUE(position_create(1, "POS-A", "Q.407", number).ok());
    ASSERT_EQ(number, 1);
    ASSERT_TRUE(project_use(1).ok());

    const auto slurp = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto path_rec = [](int len, std::string_view text) {
        std::string r{static_cast<char>(len), '\0'};
        r += text;
        r.resize(52, ' ');
        return r;
    };
    const fs::path work = inst / "SKELDAU" / "P1W";
    const fs::path d1 = inst / "SKELDAU" / "W1" / "D1";

    const std::string state = slurp(work / "RECHNEN");
    ASSERT_EQ(state.size(), 14u * 52u);
    EXPECT_EQ(state.substr(0, 52), std::string("\x01\0", 2) + std::string(50, ' '));
    std::string codes = std::string("\x01\0", 2) + "Q.407" + std::string("\x02\0", 2) + "Q.318";
    for (int k = 0; k < 5; ++k) codes += std::string(2, '\0') + "     ";
    EXPECT_EQ(state.substr(52, 52), codes + "   ");
    EXPECT_EQ(state.substr(4 * 52, 52), path_rec(14, "C:\\SKELDAU\\P1\\"));   // entry 1
    EXPECT_EQ(state.substr(5 * 52, 52), path_rec(17, "C:\\SKELDAU\\W1\\D1\\"));  // entry 2, byte 260
    EXPECT_EQ(state.substr(7 * 52, 52), path_rec(15, "C:\\SKELDAU\\P1W\\"));  // entry 4
    EXPECT_EQ(slurp(work / "NAMPR.TXT"), "C:\\SKELDAU\\W1\\D1\\\r\nC:\\SKELDAU\\\r\nC:\\SKELDAU\\P1W\\\r\n");

    EXPECT_EQ(slurp(inst / "SKELDAU" / "W1" / "$.NAM"), "Haus" + std::string(34, ' ') + "\r\n");

    const std::string plan = slurp(d1 / "PLANN");
    ASSERT_EQ(plan.size(), 200u * 400u);
    EXPECT_EQ(plan.substr(0, 95), std::string(20, '0') + [] {
        std::string ints;
        for (int k = 0; k < 15; ++k) ints += "    0";
        return ints;
    }());
    EXPECT_EQ(plan.substr(95, 100), std::string(100, ' '));
    EXPECT_EQ(plan.substr(245, 155), std::string(100, ' ') + "POS-A           Q.407" + std::string(34, ' '));
    EXPECT_EQ(plan.substr(400), std::string(199 * 400, ' '));

    const std::string positn = slurp(d1 / "POSITN");
    ASSERT_EQ(positn.size(), 10u * 600u);
    std::string free_entry = std::string(16, 'x') + std::string(14, ' ');
    std::string first = "POS-A" + std::string(25, ' ');
    for (int s = 2; s <= 20; ++s) first += free_entry;
    EXPECT_EQ(positn.substr(0, 600), first);
    std::string free_rec;
    for (int s = 1; s <= 20; ++s) free_rec += free_entry;
    EXPECT_EQ(positn.substr(9 * 600), free_rec);

    // Line 1, columns 1 to 4 ("(I4)"): the number of "POSITN" records.
    const std::string steuern = slurp(d1 / "STEUERN");
    EXPECT_EQ(steuern.substr(0, 6), "  10\r\n");
    EXPECT_EQ(std::count(steuern.begin(), steuern.end(), '\n'), 5);
}

// Each file-changing call of an installation and of its first project
// failing in turn: a run that reports success has laid out every file as a
// run without a fault does (a failure the routines get round, such as a
// temp file that cannot be made, is no failure), one that does not says
// why; no temp file stays.
TEST_F(PlanTest, EveryFailedFileCallOfAnInstallationIsReported) {
    const fs::path seed = root_ / "seed";
    fs::create_directories(seed);
    for (const auto& f : kSeedFiles) std::ofstream(seed / f[0], std::ios::binary) << "Grunddatei";
    const fs::path inst = root_ / "inst";
    const auto tree = [&inst] {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(inst))
            files[e.path().lexically_relative(inst).string()] = e.is_directory() ? "<Ordner>" : testfiles::slurp(e);
        return files;
    };
    std::map<std::string, std::string> laid_out;
    InstallStatus last;
    fsysfaults::fail_each_call(
        [&] { fs::remove_all(inst); },
        [&] {
            try {
                last = install_layout(inst, seed);
                if (last.ok()) last = project_create(1, "Haus");
            } catch (const ProgramExit& e) {
                // A routine of the framework that ends the program on a failure.
                last = {e.code == 0 ? install_ok : install_failed, "Programmende " + std::to_string(e.code)};
            }
            return last.ok();
        },
        [&](bool ok) {
            if (laid_out.empty()) laid_out = tree();
            if (ok) {
                EXPECT_EQ(tree(), laid_out) << "a failed call was reported as success";
            } else {
                EXPECT_FALSE(last.message.empty());
            }
            for (const auto& e : fs::recursive_directory_iterator(inst))
                EXPECT_FALSE(fsys::is_temp_name(e.path().filename().string())) << e.path();
        });
    EXPECT_EQ(laid_out.at("SKELDAU/W1/D1/PLANN").size(), 200u * 400u);
    EXPECT_EQ(laid_out.at("SKELDAU/P1/versv"), "Grunddatei");
}

}  // namespace
