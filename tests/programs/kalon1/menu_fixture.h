// The fixture of the tests of the position menu and its screens: the plan
// search fixture with KALON1's units, program types and program table, an
// empty batch control file and the hand-over file in the work folder, and
// the menu's chain, save and temporary-save question recorded.
#pragma once

#include <string>
#include <vector>

#include "framework/files/progend.h"
#include "framework/project/posstore.h"
#include "framework/project/progentry.h"
#include "incl/commal.h"
#include "incl/kalon1.h"
#include "platform/qwin/png.h"
#include "platform/qwin/screen.h"
#include "plan_fixture.h"
#include "programs/kalon1/kalo1.h"
#include "programs/kalon1/mask.h"

namespace kalon1_test {

class MenuTest : public PlanSearchTest {
protected:
    void SetUp() override {
        PlanSearchTest::SetUp();
        fresh_menu();
    }
    void TearDown() override {
        reset_mask_hooks();
        reset_posstore_hooks();
        clear_program_entries();
        kalon1.reset();
        PlanSearchTest::TearDown();
    }
    void fresh_menu() {
        fresh();
        fresh_plan();
        kalon1.reset();
        commal.unit = {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14};
        for (Text<5>& t : commal.program_types) t = Text<5>("Q.407");
        commal.program_table[0] = Text<12>("KALON1.EXE");
        compos.type = Text<5>("Q.407");
        set_path_entry(1, "C:\\SKELDAU\\P1W\\");
        testfiles::spit(work() / "STAPCOM", "");
        testfiles::spit(work() / "pronamew", std::string(343 * 58, ' '));
        fs::remove(plan_folder() / "LPOSN");
        testfiles::spit(work() / "arbi", "");
        clear_program_entries();
        register_kalon1_entries();
        chained_.clear();
        saves_ = 0;
        MaskHooks& h = mask_hooks();
        h.chain = [this](std::string_view c) { chained_.emplace_back(c); };
        h.save = [this] { ++saves_; };
        h.temporary_save_question = [this] { return answer_; };
        Plnini();
    }
    // The menu, with what ended the program or what the user was told.
    void run_mask() {
        try {
            Mask();
        } catch (const ProgramExit& e) {
            ADD_FAILURE() << "the program ended with " << e.code;
        }
    }
    // Line n of the batch control file, its trailing blanks dropped.
    std::string stapcom_line(std::size_t n) const {
        const std::string f = testfiles::slurp(work() / "STAPCOM");
        std::size_t at = 0;
        for (std::size_t i = 1; i < n && at != std::string::npos; ++i) {
            at = f.find('\n', at);
            if (at != std::string::npos) ++at;
        }
        if (at == std::string::npos) return {};
        std::string line = f.substr(at, f.find_first_of("\r\n", at) - at);
        return line.substr(0, line.find_last_not_of(' ') + 1);
    }
    // Line n of the hand-over file.
    std::string handover_line(std::size_t n) const {
        const std::string f = testfiles::slurp(work() / "arbi");
        std::size_t at = 0;
        for (std::size_t i = 1; i < n && at != std::string::npos; ++i) {
            at = f.find('\n', at);
            if (at != std::string::npos) ++at;
        }
        if (at == std::string::npos) return {};
        return f.substr(at, f.find_first_of("\r\n", at) - at);
    }
    bool stapcom_written() const { return fs::file_size(work() / "STAPCOM") > 0; }
    std::string plan_column(int32_t n, int32_t col, int32_t len) const {
        const std::string p = testfiles::slurp(plan_folder() / "PLANN");
        return p.substr(static_cast<std::size_t>(n - 1) * 400 + static_cast<std::size_t>(col - 1),
                        static_cast<std::size_t>(len));
    }
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const ShellEvent& e : shell_.events())
            if (e.type == ShellEvent::Type::box) out.push_back(e.text);
        return out;
    }
    static void save_picture(const std::string& name) {
        const fs::path folder = kBuild / "pictures";
        fs::create_directories(folder);
        EXPECT_TRUE(write_png(*surface(), folder / (name + ".png"))) << name;
    }

    std::vector<std::string> chained_;
    int32_t saves_ = 0;
    int32_t answer_ = 0;
};

}  // namespace kalon1_test
