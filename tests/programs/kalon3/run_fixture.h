// The fixture of KALON3's form-sheet run: a scratch drive C: whose root is
// the work folder (path-table entries 4 and 8: the drawing files, the
// screen configuration, "pronamew") and the current folder (the print
// list), with the program folder C:\P1\ (entry 1) holding a "STAPCOM" of
// distinct values; omnilib records the chain, the end of the program
// throws, and the page starts take KALON3's numbering.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/files/pathtab.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "framework/project/plan.h"
#include "incl/comdru.h"
#include "incl/commal.h"
#include "incl/compos.h"
#include "incl/metcom.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/headless_shell.h"
#include "programs/kalon3/kln3a.h"
#include "support/bconf.h"
#include "support/files.h"
#include "support/position_state.h"

namespace kalon3_test {

namespace fs = std::filesystem;

inline const fs::path kSeed = fs::path(SKD_BUILD_DIR) / "seed";

// A "STAPCOM" of 43 lines in which every value the run changes differs
// from what it becomes: print parameter 3 is 1 and 20 is 7, the batch
// integers 1 and 4 are 3 and 2; the batch mode is 0.
inline std::vector<std::string> stapcom_lines() {
    std::vector<std::string> l;
    auto line = [&l](const std::string& s) { l.push_back(s + std::string(s.size() < 14 ? 14 - s.size() : 0, ' ')); };
    line("2");                                                  // print mode
    for (int p = 1; p <= 20; ++p) line(p == 3 ? "1" : p == 20 ? "7" : p == 8 ? "0" : std::to_string(p % 10));
    line("0");                                                  // batch mode
    line("4");
    line("5");
    line("17");                                                 // position number
    for (const char* v : {"3", "1", "1", "2"}) line(v);         // integers 1 to 4
    line("0");                                                  // batch flag
    for (int i = 0; i < 3; ++i) line("  1.500");
    l.push_back("WAND NORD       ");
    l.push_back("KALON1.EXE  ");
    l.push_back(std::string(50, ' '));
    l.push_back(std::string(50, ' '));
    l.push_back(std::string(80, ' '));
    l.push_back(std::string(80, ' '));
    for (const char* v : {"6", "7", "8", "9"}) line(v);         // integers 5 to 8
    return l;
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// One control record of the print list as the print unit writes it.
inline std::string record(int mode, int value, const std::string& text) {
    char head[16];
    std::snprintf(head, sizeof head, "\\%4d%4d%4d", mode, value, static_cast<int>(text.size()));
    return head + text + "\r\n";
}

class FormRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        testfiles::reset_position_state();
        metcom.reset();
        fs::create_directories(drive_.root() / "P1");
        set_path_entry(1, "C:\\P1\\");
        set_path_entry(4, "C:\\");
        set_path_entry(8, "C:\\");
        ASSERT_TRUE(testfiles::copy_bconf_640x350(kSeed / "BCONF", drive_.root() / "BCONF"));
        fs::copy_file(kSeed / "pronamew", drive_.root() / "pronamew");
        // The form texts the pages read.
        fs::copy_file(kSeed / "install" / "SKELDAU" / "P1W" / "KLNAUS.MSK", drive_.root() / "KLNAUS.MSK");
        testfiles::spit(stapcom(), joined(stapcom_lines()));
        commal.program_number = Text<5>("Q.407");
        comdru.default_list_unit = unit_list;
        set_omnilib(&omni_);
        set_shell(&shell_);
        throw_on_exit();
        set_pofnz_hook(kalon3_pofnz);
    }
    void TearDown() override {
        close_all_units();
        set_pofnz_hook({});
        set_exit_hook({});
        set_shell(nullptr);
        set_omnilib(nullptr);
        testfiles::reset_position_state();
    }

    // The run's exit status.
    static int run(const SheetFlags& flags) {
        try {
            Kln3a(flags);
        } catch (const ProgramExit& e) {
            return e.code;
        }
        return -1;
    }

    fs::path stapcom() const { return drive_.root() / "P1" / "stapcom"; }
    // The command lines omnilib was asked to start.
    std::vector<std::string> chains() const {
        std::vector<std::string> out;
        for (const OmniCall& c : omni_.calls()) {
            if (c.name.rfind("Run_Next", 0) == 0) out.push_back(c.args.empty() ? "" : c.args[0]);
        }
        return out;
    }
    // The drawing files in the work folder, by name.
    std::vector<std::string> drawings() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(drive_.root())) {
            const std::string n = e.path().filename().string();
            if (n.rfind("zeichnu.", 0) == 0) out.push_back(n);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    testfiles::ScratchDrive drive_;
    RecordingOmnilib omni_;
    HeadlessShell shell_;
};

}  // namespace kalon3_test
