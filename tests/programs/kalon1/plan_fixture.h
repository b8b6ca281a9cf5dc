// The fixture of the position search tests: the field-input fixture (a
// 640 x 350 screen, the headless shell) on a scratch drive C: with an
// installation's work folder C:\SKELDAU\P1W as the current folder (path-
// table entry 4), the framework's mask file C:\SKELDAU\HORZ.MSK as the build
// makes it, and the plan folder C:\SKELDAU\W1\D1\ (entry 2) with a plan of
// 200 free positions that a test fills before it loads the table.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "framework/files/pathtab.h"
#include "framework/files/units.h"
#include "framework/input/field_fixture.h"
#include "framework/project/plan.h"
#include "framework/screen/rdmsk.h"
#include "incl/compos.h"
#include "incl/skd_pos.h"
#include "platform/win/dospath.h"
#include "programs/kalon1/posss.h"
#include "support/files.h"
#include "support/position_state.h"

namespace kalon1_test {

namespace fs = std::filesystem;

inline const fs::path kBuild = fs::path(SKD_BUILD_DIR);
inline const fs::path kHorzMsk = kBuild / "seed" / "install" / "SKELDAU" / "HORZ.MSK";

// A position record: name, program type, file flags, columns 91-95 (the
// temporary-save marker as text) and the two date texts.
struct Pos {
    std::string name;
    std::string type = "Q.407";
    std::string flags = "10000000000000000000";
    std::string marker = "    0";
    std::string date1 = "01/02/2024 08:00:00";
    std::string date2 = "03/04/2024 09:00:00";
};

inline std::string record_of(const Pos& p) {
    std::string r(400, ' ');
    r.replace(0, 20, p.flags.substr(0, 20));
    r.replace(90, 5, p.marker.substr(0, 5));
    r.replace(95, 6, "tester");
    r.replace(145, 12, "zweiter Text");
    r.replace(195, p.date1.size(), p.date1);
    r.replace(220, p.date2.size(), p.date2);
    r.replace(245, 7, "Titel 1");
    r.replace(295, 7, "Titel 2");
    r.replace(345, p.name.size(), p.name);
    r.replace(361, p.type.size(), p.type);
    r.replace(366, 8, "Text 34.");
    return r;
}

class PlanSearchTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        fresh_plan();
    }
    void TearDown() override {
        close_all_units();
        set_rdmsk_hooks({});
        posss_reset();
        skd_pos.reset();
        FieldTest::TearDown();
    }

    // Everything back to its start (also between the cases of a table).
    void fresh_plan() {
        testfiles::reset_position_state();
        posss_reset();
        mpull.reset();
        fs::create_directories(work());
        fs::create_directories(plan_folder());
        fs::copy_file(kHorzMsk, drive_.root() / "SKELDAU" / "HORZ.MSK", fs::copy_options::overwrite_existing);
        dos_set_current('C', "\\SKELDAU\\P1W");
        set_path_entry(2, "C:\\SKELDAU\\W1\\D1\\");
        set_path_entry(4, "C:\\SKELDAU\\P1W\\");
        plan_ = std::string(200 * 400, ' ');
        write_plan();
        missing_masks_ = 0;
        RdmskHooks reader;
        reader.wait_event = [this] { ++missing_masks_; };
        set_rdmsk_hooks(std::move(reader));
    }

    fs::path work() const { return drive_.root() / "SKELDAU" / "P1W"; }
    fs::path plan_folder() const { return drive_.root() / "SKELDAU" / "W1" / "D1"; }

    // Position n of the plan file (written at once; set leaves the
    // writing to write_plan).
    void set(int32_t n, const Pos& p) { plan_.replace(static_cast<std::size_t>(n - 1) * 400, 400, record_of(p)); }
    void put(int32_t n, const Pos& p) {
        set(n, p);
        write_plan();
    }
    void write_plan() const { testfiles::spit(plan_folder() / "PLANN", plan_); }
    // Cuts the plan file to its first n records.
    void cut_plan(int32_t n) {
        plan_.resize(static_cast<std::size_t>(n) * 400);
        write_plan();
    }
    // The plan file measured and loaded as the menu holds it (slot 2).
    void load(int32_t slot = 2) {
        Plnini();
        ASSERT_EQ(Plnlad(slot), 0);
    }

    testfiles::ScratchDrive drive_;
    std::string plan_;
    int32_t missing_masks_ = 0;
};

}  // namespace kalon1_test
