// One whole road of a position through a program, in this process, with the
// real omnilib and locking on: the take-over (Pllir, which takes the lock),
// the fetch of data files 001 and 003 into their work files, the program's
// pass, the description (Dat0as), the store (Pabspr) and the hand-back
// (handover_write, which gives the lock back). It runs once without a fault
// and then once for each file-changing call, with that call failing (EIO,
// then ENOSPC). Whatever fails, no data file holds anything but its old or
// its new bytes, nothing is deleted before every copy was made, no temp file
// and no lock stays, and a road that reports success at every step has left
// every file as the road without a fault does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "framework/project/handover.h"
#include "framework/project/pfad.h"
#include "framework/project/plan.h"
#include "framework/project/posstore.h"
#include "incl/allgpf.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/skd_pos.h"
#include "platform/omnilib/omnilib_linux.h"
#include "platform/qwin/headless_shell.h"
#include "platform/win/dospath.h"
#include "platform/win/fsys.h"
#include "platform/fsys_faults.h"
#include "support/files.h"
#include "support/position_state.h"

namespace {

namespace fs = std::filesystem;
using testfiles::slurp;
using testfiles::spit;

constexpr int32_t kNumber = 12;
constexpr std::string_view kPlanFolder = "C:\\SKELDAU\\W1\\D1\\";
// Record 12's modification date (columns 221 to 245): the time of the copy.
constexpr std::size_t kDateAt = (kNumber - 1) * kPlanRecordLen + 220;
constexpr std::size_t kDateLen = 25;

// Every file of the plan and work folders, by folder and name; the date of
// the plan record is blanked.
using Files = std::map<std::string, std::string>;

class StoreFaults : public ::testing::Test {
protected:
    void SetUp() override {
        omni_.set_user_name("tester");
        omni_.set_program_folder(drive_.root() / "programme");
        omni_.set_config_folder(drive_.root() / "config");
        omni_.set_runtime_folder(drive_.root() / "run");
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

    fs::path plan() const { return drive_.root() / "SKELDAU" / "W1" / "D1"; }
    fs::path work() const { return drive_.root() / "ARBEIT"; }

    // The project as the last run left it: position 12 with data files 000
    // (description), 001, 002 (free: use mark 0), 003 (a work file of the
    // program) and the numbered output 101; the hand-over file names it.
    void lay_out() {
        std::error_code ec;
        fs::remove_all(plan(), ec);
        fs::remove_all(work(), ec);
        fs::create_directories(plan());
        fs::create_directories(work());
        std::string all;
        for (int32_t n = 1; n <= 13; ++n) {
            PlanRecord r;
            if (n == kNumber) {
                std::string head = "10110000000000000000    3";
                for (int i = 0; i < 14; ++i) head += "    0";
                r.set_slice(1, 95, head);
                r.set_slice(246, 295, "Wohnhaus");
                r.set_slice(346, 361, "POSITION-A");
                r.set_slice(362, 366, "Q.407");
            }
            all += r.str();
        }
        spit(plan() / "PLANN", all);
        for (const char* f : {"dat0012.000", "dat0012.001", "dat0012.002", "dat0012.003", "dat0012.101"})
            spit(plan() / f, std::string("alt ") + f);
        // Work files of an earlier run.
        for (const char* f : {"arb0", "arb1", "arb3"}) spit(work() / f, std::string("vorher ") + f);

        dos_set_current('C', "\\ARBEIT\\");
        reset_state();
        compos.number = kNumber;
        compos.name = Text<16>("POSITION-A");
        compos.file_flags = Text<20>("10100000000000000000");
        compos.ints[0] = 3;
        compos.title1 = Text<50>("Wohnhaus");
        compos.file1_name = Text<14>("dat0012.001");
        compos.type = Text<5>("Q.407");
        compos.type_index = 1;
        compos.version = Text<5>("4.50a");
        compos.project_path = Text<80>(kPlanFolder);
        compos.project_path_len = static_cast<int32_t>(kPlanFolder.size());
        spit(work() / "arbi", "");
        ASSERT_EQ(handover_write(unit_handover, compos, 0), 0);
        before_ = files();
    }

    // A fresh process: nothing in memory, locking on, the program's work
    // file list.
    void reset_state() {
        testfiles::reset_position_state();
        set_path_entry(2, kPlanFolder);
        set_path_entry(4, "C:\\ARBEIT\\");
        skd_pos.set(plan_locking, 1);
        posfiles.work_count = 1;
        posfiles.work_files[0] = 3;
        posfiles.program_types.fill(Text<5>("Q.407"));
        Plnini();
        skd_pos.set(plan_locking, 1);
    }

    // The end of the process: every unit closed, the lock this run took and
    // still holds given back (as the exit handler does).
    static bool ended() {
        close_all_units();
        release_taken_lock();
        return false;
    }

    // The road; true when every step reported success. code: the exit code
    // when a step ended the program.
    bool road() {
        reset_state();
        code_.reset();
        try {
            COMPOS& p = compos;
            Pllir(unit_handover, p.name, p.number, p.handed_on, p.file_flags, p.ints, p.reals, p.title1, p.title2,
                  p.text34, p.file1_name, p.type, p.version, p.program_title, p.names14, p.type_index,
                  p.project_path_len, p.project_path, p.position_path_len, p.position_path, p.line20_len, p.line20);
            int32_t status = 0;
            Ldatena(status);
            if (status != 0) return ended();
            Datu(kNumber, 3, 1, status);
            if (status != 0) return ended();
            // The program's pass: new contents of its work files.
            spit(work() / "arb1", "neu 1");
            spit(work() / "arb3", "neu 3");
            Description lines;
            lines[0] = Text<kDescriptionWidth>("Aussenwand Nord");
            Dat0as(unit_outputs, lines, status, 0);
            if (status != 0) return ended();
            Pabspr(status);
            if (status != store_ok) return ended();
            if (handover_write(unit_handover, compos, 2) != 0) return ended();
            ended();  // the end of the process
            return true;
        } catch (const ProgramExit& e) {
            code_ = e.code;
            close_all_units();
            release_taken_lock();
            return e.code == 0;
        }
    }

    Files files() const {
        Files out;
        for (const fs::path& folder : {plan(), work()})
            for (const auto& e : fs::directory_iterator(folder))
                out[folder.filename().string() + "/" + e.path().filename().string()] = slurp(e.path());
        std::string& plann = out.at("D1/PLANN");
        if (plann.size() >= kDateAt + kDateLen) plann.replace(kDateAt, kDateLen, kDateLen, '#');
        return out;
    }

    static constexpr const char* kFreeFiles[] = {"D1/dat0012.002", "D1/dat0012.101"};
    static bool free_file(const std::string& name) {
        return std::find(std::begin(kFreeFiles), std::end(kFreeFiles), name) != std::end(kFreeFiles);
    }

    // What a file holds, or nullopt when it is not there.
    static std::optional<std::string> in(const Files& f, const std::string& name) {
        const auto it = f.find(name);
        return it == f.end() ? std::nullopt : std::optional(it->second);
    }

    void check(bool ok) {
        const Files now = files();
        if (laid_out_.empty()) {
            ASSERT_TRUE(ok);
            laid_out_ = now;
            return;
        }
        if (ok) {
            // Success at every step: everything as without a fault (a free
            // file that could not be deleted stays free).
            for (const auto& [name, bytes] : laid_out_)
                EXPECT_TRUE(in(now, name) == bytes) << "a failed call was reported as success: " << name;
            for (const auto& [name, bytes] : now)
                EXPECT_TRUE(laid_out_.count(name) != 0 || (in(before_, name) == bytes && free_file(name)))
                    << "a failed call was reported as success: " << name;
            return;
        }
        if (code_) {
            EXPECT_NE(*code_, 0);
        }
        // The data files, the hand-over file and the plan: old or new bytes.
        bool all_new = true;
        for (const char* f : {"D1/dat0012.000", "D1/dat0012.001", "D1/dat0012.003", "ARBEIT/arbi", "D1/PLANN"}) {
            const auto b = in(now, f);
            EXPECT_TRUE(b == in(before_, f) || b == in(laid_out_, f)) << f << ": " << b.value_or("<fehlt>");
            if (std::string_view(f).starts_with("D1/dat")) all_new = all_new && b == in(laid_out_, f);
        }
        // The work files: as the earlier run left them, fetched, or new.
        for (const auto& [w, data] : {std::pair{"ARBEIT/arb1", "D1/dat0012.001"}, {"ARBEIT/arb3", "D1/dat0012.003"},
                                      {"ARBEIT/arb0", "ARBEIT/arb0"}}) {
            const auto b = in(now, w);
            EXPECT_TRUE(b == in(before_, w) || b == in(before_, data) || b == in(laid_out_, w))
                << w << ": " << b.value_or("<fehlt>");
        }
        // A free data file or an output goes only when every copy was made.
        for (const char* f : kFreeFiles) {
            const auto b = in(now, f);
            EXPECT_TRUE(b == in(before_, f) || (!b && all_new)) << f;
        }
        for (const auto& [name, bytes] : now) {
            const std::string leaf = name.substr(name.find('/') + 1);
            EXPECT_FALSE(fsys::is_temp_name(leaf)) << name;
            EXPECT_FALSE(leaf.starts_with("lock")) << name << ": " << bytes;
        }
    }

    testfiles::ScratchDrive drive_;
    LinuxOmnilib omni_;
    HeadlessShell shell_;
    Files before_, laid_out_;
    std::optional<int32_t> code_;
};

TEST_F(StoreFaults, EveryFailedCallOfARoadLeavesOldOrNewAndIsReported) {
    for (const int error : {EIO, ENOSPC}) {
        SCOPED_TRACE(error);
        laid_out_.clear();
        const uint64_t calls = fsysfaults::fail_each_call([this] { lay_out(); }, [this] { return road(); },
                                                         [this](bool ok) { check(ok); }, error);
        EXPECT_GT(calls, 20u);
        // The road without a fault: the new bytes stored, the lock given back.
        EXPECT_EQ(laid_out_.at("D1/dat0012.001"), "neu 1");
        EXPECT_EQ(laid_out_.at("D1/dat0012.003"), "neu 3");
        EXPECT_EQ(laid_out_.at("D1/dat0012.000").substr(0, 15), "Aussenwand Nord");
        EXPECT_EQ(laid_out_.count("D1/dat0012.002") + laid_out_.count("D1/dat0012.101"), 0u);
        EXPECT_NE(laid_out_.at("D1/PLANN"), before_.at("D1/PLANN"));
    }
}

}  // namespace
