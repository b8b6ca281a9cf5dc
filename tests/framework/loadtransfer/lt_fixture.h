// An installation of one project with a plan folder and a work folder (the
// current folder), the headless shell that records the message boxes, and
// every area of the load transfer reset; helpers that make the exporting
// positions (their plan records and reaction files 017) and binding files
// 016 through Trandat, as the programs do.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Forwin/menu.h"
#include "framework/files/pathtab.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "framework/input/fieldlist.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/loadbind.h"
#include "incl/loadcomm.h"
#include "incl/loadproj.h"
#include "incl/loadtype.h"
#include "incl/rdmsk.h"
#include "platform/qwin/headless_shell.h"
#include "platform/trandat/trandat.h"
#include "platform/win/dospath.h"
#include "support/files.h"

namespace lt {

namespace fs = std::filesystem;

inline constexpr std::string_view kPlan = "C:\\SKELDAU\\W1\\D1\\";

// A path of the plan folder.
inline std::string plan(std::string_view name) { return std::string(kPlan) + std::string(name); }

// One record of a bind file as it is stored.
struct Stored {
    BindRecord record;
    std::string path;
};

inline BindRecord bind(int32_t i, int32_t j, int32_t k, int32_t ref, int32_t si = 0, int32_t sj = 0,
                       int32_t sk = 0, double factor = 1.0, double fixed = 0.0) {
    BindRecord r;
    r.support = i;
    r.load_case = j;
    r.reaction = k;
    r.reference = ref;
    r.src_support = si;
    r.src_load_case = sj;
    r.src_reaction = sk;
    r.factor = factor;
    r.fixed_value = fixed;
    return r;
}

// Writes a bind file through Trandat.
inline void write_binding(std::string_view path, const std::vector<Stored>& records) {
    int32_t n = static_cast<int32_t>(records.size());
    ASSERT_EQ(InitBindData(path, 0, n), 0);
    for (int32_t i = 0; i < n; ++i) {
        ASSERT_EQ(SetIPathName(i, records[static_cast<std::size_t>(i)].path), 0);
        ASSERT_EQ(SetIBindStructData(i, records[static_cast<std::size_t>(i)].record), 0);
    }
    ASSERT_EQ(LoadBindSerializeData(0), 0);
    LoadBindFree();
}

// Reads a bind file through Trandat.
inline std::vector<Stored> read_binding(std::string_view path) {
    std::vector<Stored> out;
    int32_t n = 0;
    EXPECT_EQ(InitBindData(path, 1, n), 0);
    for (int32_t i = 0; i < n; ++i) {
        Stored s;
        EXPECT_EQ(GetIBindStructData(i, s.record), 0);
        std::array<char, 261> p{};
        EXPECT_GE(GetIPathName(i, p), 0);
        s.path = p.data();
        out.push_back(s);
    }
    LoadBindFree();
    return out;
}

// One reaction of an exporting position: support, load case, reaction
// (Trandat numbering), kind, value (set or not) and names.
struct Reaction {
    int32_t support, load_case, reaction, kind;
    bool set;
    double value;
    std::string support_name, load_name, name;
};

class LoadTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(drive_.root() / "SKELDAU" / "P1W");
        fs::create_directories(drive_.root() / "SKELDAU" / "W1" / "D1");
        dos_set_current('C', "\\SKELDAU\\P1W\\");
        set_path_entry(2, kPlan);
        testfiles::spit(drive_.root() / "SKELDAU" / "W1" / "$.NAM", "Haus M\x81ller\r\n");
        compos.reset();
        compos.number = 3;
        comdru.reset();
        rdmsk_area.reset();
        loadbind_area.reset();
        loadcomm.reset();
        loadproj.reset();
        loadtype.reset();
        menu_reset();
        shell_.reset();
        set_shell(&shell_);
        set_field_hooks({});
        throw_on_exit();
        plan_names_.assign(20, std::string());
    }
    void TearDown() override {
        LoadBindFree();
        close_all_units();
        set_field_hooks({});
        set_exit_hook({});
        set_shell(nullptr);
    }

    // The plan file with the named positions (name and program type).
    void position(int32_t n, std::string_view name) {
        plan_names_.at(static_cast<std::size_t>(n - 1)) = std::string(name);
        std::string file;
        for (const std::string& nm : plan_names_) {
            std::string rec(400, ' ');
            if (!nm.empty()) {
                rec.replace(345, nm.size(), nm);
                rec.replace(361, 5, "Q.731");
            }
            file += rec;
        }
        testfiles::spit(drive_.root() / "SKELDAU" / "W1" / "D1" / "PLANN", file);
    }

    // The reaction file 017 of position n with supports x load cases.
    void reactions(int32_t n, int32_t supports, int32_t load_cases, const std::vector<Reaction>& rs) {
        LoadData h;
        ASSERT_EQ(LoadAllocData(0, supports, load_cases, h), 0);
        for (int32_t s = 0; s < supports; ++s) {
            for (int32_t l = 0; l < load_cases; ++l) {
                int32_t count = 0;
                for (const Reaction& r : rs)
                    if (r.support == s && r.load_case == l) count = std::max(count, r.reaction + 1);
                ASSERT_EQ(LoadAllocReaction(s, l, count, h), 0);
            }
        }
        for (const Reaction& r : rs) {
            ASSERT_EQ(LoadSetSupportName(r.support, r.support_name, h), 0);
            ASSERT_EQ(LoadSetLoadName(r.load_case, r.load_name, h), 0);
            ASSERT_EQ(LoadSetReactionName(r.support, r.load_case, r.reaction, r.kind, r.name, h), 0);
            if (r.set) {
                ASSERT_EQ(LoadSetReactionValue(r.support, r.load_case, r.reaction, r.value, h), 0);
            }
        }
        ASSERT_EQ(LoadSerializeData(0, position_file(n, 17), h), 0);
        LoadFreeData(h);
    }

    static std::string position_file(int32_t n, int32_t file) {
        char name[16];
        std::snprintf(name, sizeof name, "dat%04d.%03d", n, file);
        return plan(name);
    }

    // The boxes shown, as "caption|text".
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const ShellEvent& e : shell_.events())
            if (e.type == ShellEvent::Type::box) out.push_back(e.title + "|" + e.text);
        return out;
    }

    fs::path native(std::string_view dos) const {
        std::string p(dos.substr(3));
        for (char& c : p)
            if (c == '\\') c = '/';
        return drive_.root() / p;
    }

    testfiles::ScratchDrive drive_;
    HeadlessShell shell_;
    std::vector<std::string> plan_names_;
};

}  // namespace lt
