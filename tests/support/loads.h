// A project whose positions export support reactions, written through
// Trandat, for the tests of the load-transfer dialogs: the plan folder
// C:\SKELDAU\W7\D1\ of a scratch drive C: (made current), its plan file
// with the positions' names and their reaction files "datNNNN.017".
//
// Position 3 "Dach": supports "A" and "B", load cases "g" and "q";
//   A/g: "Av" (kind 1) 12.5, "Mv" (kind 2) 3.25, "Hv" (kind 1) without a value
//   B/q: "Bv" (kind 1) -4
// Position 5: a reaction file that does not read.
// Position 6 (no name in the plan): support "S1", load case "LF1", "R" 7.
// Position 8 "Leer": a plan record, no reaction file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/trandat/trandat.h"
#include "platform/win/dospath.h"
#include "support/files.h"

namespace testfiles {

inline constexpr std::string_view kLoadPlanFolder = "C:\\SKELDAU\\W7\\D1\\";

class LoadProject {
public:
    LoadProject() {
        plan_ = drive_.root() / "SKELDAU" / "W7" / "D1";
        std::filesystem::create_directories(plan_);
        std::string plan(200 * 400, ' ');
        const auto name = [&plan](int n, std::string_view text) { plan.replace((n - 1) * 400 + 345, text.size(), text); };
        name(3, "Dach");
        name(8, "Leer");
        spit(plan_ / "PLANN", plan);
        spit(drive_.root() / "SKELDAU" / "W7" / "$.NAM", "Haus Sieben\r\n");

        LoadData d;
        EXPECT_EQ(LoadAllocData(0, 2, 2, d), 0);
        LoadSetSupportName(0, "A", d);
        LoadSetSupportName(1, "B", d);
        LoadSetLoadName(0, "g", d);
        LoadSetLoadName(1, "q", d);
        LoadAllocReaction(0, 0, 3, d);
        LoadSetReactionName(0, 0, 0, 1, "Av", d);
        LoadSetReactionValue(0, 0, 0, 12.5, d);
        LoadSetReactionName(0, 0, 1, 2, "Mv", d);
        LoadSetReactionValue(0, 0, 1, 3.25, d);
        LoadSetReactionName(0, 0, 2, 1, "Hv", d);
        LoadAllocReaction(1, 1, 1, d);
        LoadSetReactionName(1, 1, 0, 1, "Bv", d);
        LoadSetReactionValue(1, 1, 0, -4.0, d);
        EXPECT_EQ(LoadSerializeData(0, std::string(kLoadPlanFolder) + "dat0003.017", d), 0);
        LoadFreeData(d);

        EXPECT_EQ(LoadAllocData(0, 1, 1, d), 0);
        LoadSetSupportName(0, "S1", d);
        LoadSetLoadName(0, "LF1", d);
        LoadAllocReaction(0, 0, 1, d);
        LoadSetReactionName(0, 0, 0, 1, "R", d);
        LoadSetReactionValue(0, 0, 0, 7.0, d);
        EXPECT_EQ(LoadSerializeData(0, std::string(kLoadPlanFolder) + "dat0006.017", d), 0);
        LoadFreeData(d);

        spit(plan_ / "dat0005.017", "kein Lastfile\r\n");
    }

    const std::filesystem::path& root() const { return drive_.root(); }
    const std::filesystem::path& plan() const { return plan_; }

private:
    ScratchDrive drive_;
    std::filesystem::path plan_;
};

}  // namespace testfiles
