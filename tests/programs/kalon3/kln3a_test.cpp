#include "programs/kalon3/kln3a.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "framework/files/recfile.h"
#include "programs/kalon3/run_fixture.h"

namespace kalon3_test {
namespace {

using testfiles::slurp;

// The lines of a file without their CR LF.
std::vector<std::string> lines_of(const fs::path& p) {
    std::vector<std::string> out;
    const std::string s = slurp(p);
    std::size_t at = 0;
    while (at < s.size()) {
        std::size_t end = s.find('\n', at);
        if (end == std::string::npos) end = s.size();
        std::string l = s.substr(at, end - at);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
        at = end + 1;
    }
    return out;
}

// The print list of the pages named, as the run writes it.
std::string print_list(const std::vector<std::string>& names) {
    std::string s = record(12, 6, " ") + record(1, 0, " ") + record(30, 0, " ");
    for (const std::string& n : names) {
        s += record(27, 15, "80 6 0 60 0") + record(27, 5, "1 54 80 1 25 80") + record(27, 99, " ") +
             record(24, 60, " ") + record(25, 3, n);
    }
    return s + record(2, 0, " ");
}

TEST(FormPages, TheChosenSheetsInSheetOrderWithTheirWindows) {
    struct Case {
        SheetFlags flags;
        std::vector<int32_t> sheets;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 1}, {5}},
        {{0, 1, 0, 1, 0}, {2, 2, 4}},
        {{1, 1, 1, 1, 1}, {1, 1, 2, 2, 3, 3, 4, 5}},
        // Only a flag of exactly 1 draws its sheet.
        {{2, -1, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> sheets;
        for (const FormPage& p : form_pages(c.flags)) {
            sheets.push_back(p.sheet);
            EXPECT_EQ(p.width, p.sheet >= 4 ? 170.0F : 172.0F);
            EXPECT_EQ(p.height, 256.0F);
        }
        EXPECT_EQ(sheets, c.sheets);
    }
}

TEST_F(FormRunTest, TheNumberingNamesZeichnuAndRefusesNumbersBeyondThreeDigits) {
    struct Case {
        int32_t counter, requested;
        std::string name;       // empty: refused
        int32_t counter_after;
    };
    const Case cases[] = {
        {0, 0, "zeichnu.102", 2},
        {2, 0, "zeichnu.103", 3},
        {-4, 0, "zeichnu.102", 2},
        {1000, 0, "zeichnu.102", 2},
        {898, 0, "zeichnu.999", 899},
        {899, 0, "", 899},
        {0, 5, "zeichnu.105", 105},
        {200, 5, "zeichnu.105", 200},
        {0, 899, "zeichnu.999", 999},
        {0, 900, "", 0},
        {0, -50, "", 0},
        {0, -100, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.counter) + " / " + std::to_string(c.requested));
        compos.batch_output_counter = c.counter;
        // No plan number shapes the name, not even one the position file
        // names cannot hold.
        compos.number = 12345;
        Text<14> name("alt");
        Text<80> path("alt");
        int32_t unit = 0, status = -7, length = -7;
        const int32_t open_flag = 0;
        kalon3_pofnz(c.requested, name, open_flag, unit, status, path, length);
        EXPECT_EQ(unit, 11);
        EXPECT_EQ(compos.batch_output_counter, c.counter_after);
        if (c.name.empty()) {
            EXPECT_EQ(status, iostat::bad_argument);
            EXPECT_TRUE(name.blank());
            EXPECT_TRUE(path.blank());
            EXPECT_EQ(length, 0);
            EXPECT_EQ(find_unit(11), nullptr);
            continue;
        }
        EXPECT_EQ(status, 0);
        EXPECT_EQ(name.trimmed(), c.name);
        EXPECT_EQ(path.trimmed(), "C:\\" + c.name);
        EXPECT_EQ(length, 3 + 11);
        // Opened although the open flag is 0.
        EXPECT_NE(find_unit(11), nullptr);
        close_all_units();
        EXPECT_TRUE(fs::exists(drive_.root() / c.name));
    }
}

TEST_F(FormRunTest, ChosenSheetsBecomeDrawingsListedInThePrintList) {
    struct Case {
        SheetFlags flags;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 1}, {"zeichnu.102"}},
        {{0, 1, 0, 1, 0}, {"zeichnu.102", "zeichnu.103", "zeichnu.104"}},
        {{1, 1, 1, 1, 1},
         {"zeichnu.102", "zeichnu.103", "zeichnu.104", "zeichnu.105", "zeichnu.106", "zeichnu.107", "zeichnu.108",
          "zeichnu.109"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.size());
        for (const std::string& n : drawings()) fs::remove(drive_.root() / n);
        testfiles::spit(stapcom(), joined(stapcom_lines()));
        omni_.clear();
        // The numbering restarts in every run.
        compos.batch_output_counter = 0;
        EXPECT_EQ(run(c.flags), 0);
        EXPECT_EQ(slurp(drive_.root() / "DRUCK.LST"), print_list(c.names));
        EXPECT_EQ(drawings(), c.names);
        for (const std::string& n : c.names) {
            // Every page is a whole metafile, ended by record 67.
            const std::vector<std::string> l = lines_of(drive_.root() / n);
            ASSERT_GE(l.size(), 2u) << n;
            EXPECT_EQ(l.front(), "ANFANG METAFILE") << n;
            EXPECT_EQ(l.back(), "  67") << n;
        }
        EXPECT_EQ(find_unit(11), nullptr);
        EXPECT_EQ(find_unit(unit_list), nullptr);
        // The output program on the print list, without the clean-up.
        ASSERT_EQ(chains().size(), 1u);
        EXPECT_NE(chains()[0].find("Redak32.exe /p /s "), std::string::npos) << chains()[0];
        EXPECT_NE(chains()[0].find(" /pos druck.lst"), std::string::npos) << chains()[0];
        EXPECT_EQ(compos.batch_mode, 5);
    }
}

// "STAPCOM" keeps every value but four, whatever it held; the batch mode
// in it stays as read although the run set it to 5.
TEST_F(FormRunTest, StapcomChangesInFourValuesOnly) {
    const std::vector<std::string> before = stapcom_lines();
    ASSERT_EQ(run({1, 0, 0, 0, 0}), 0);
    const std::vector<std::string> after = lines_of(stapcom());
    ASSERT_EQ(after.size(), before.size());
    std::map<int, std::string> changed;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (after[i] != before[i]) changed[static_cast<int>(i) + 1] = after[i];
    }
    const std::string zero = "0" + std::string(13, ' '), four = "4" + std::string(13, ' ');
    // Lines 4 and 21: print parameters 3 and 20; 26 and 29: the batch
    // integers 1 and 4.
    EXPECT_EQ(changed, (std::map<int, std::string>{{4, zero}, {21, four}, {26, zero}, {29, zero}}));
}

// A batch control file the run cannot use ends it as a failure: the
// drawings and the print list stay, "STAPCOM" keeps its content, and the
// output program is not started.
TEST_F(FormRunTest, AnUnusableStapcomEndsTheRunWithoutAChain) {
    struct Case {
        const char* what;
        std::string content;  // empty: no file
        bool read_only;
    };
    std::vector<std::string> short_file = stapcom_lines();
    short_file.resize(20);
    const Case cases[] = {
        {"missing", "", false},
        {"short", joined(short_file), false},
        {"read-only", joined(stapcom_lines()), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(stapcom());
        fs::remove(drive_.root() / "DRUCK.LST");
        compos.batch_output_counter = 0;
        if (!c.content.empty()) testfiles::spit(stapcom(), c.content);
        omni_.clear();
        if (c.read_only) {
            ::chmod(stapcom().c_str(), 0444);
            // The run in a child that cannot write the file: its status,
            // or 77 when it chained.
            const int status = testfiles::run_unprivileged([this] {
                const int s = run({0, 0, 0, 0, 1});
                return chains().empty() ? s : 77;
            });
            EXPECT_EQ(status, kExitFailure);
        } else {
            EXPECT_EQ(run({0, 0, 0, 0, 1}), kExitFailure);
            EXPECT_TRUE(chains().empty());
        }
        EXPECT_EQ(fs::exists(stapcom()) ? slurp(stapcom()) : std::string(), c.content);
        EXPECT_EQ(slurp(drive_.root() / "DRUCK.LST"), print_list({"zeichnu.102"}));
        EXPECT_TRUE(fs::exists(drive_.root() / "zeichnu.102"));
        if (fs::exists(stapcom())) ::chmod(stapcom().c_str(), 0644);
    }
}

// A work folder or a print list that cannot be written stops the run at
// the print list's open, which says so; "STAPCOM" stays as it was.
TEST_F(FormRunTest, AWriteProtectedWorkFolderOrPrintListGivesTheOpenFailure) {
    const fs::path list = drive_.root() / "DRUCK.LST";
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "folder" : "print list");
        if (folder) {
            ::chmod(drive_.root().c_str(), 0555);
        } else {
            testfiles::spit(list, "alt\r\n");
            ::chmod(list.c_str(), 0444);
        }
        const int status = testfiles::run_unprivileged([this] {
            const int s = run({1, 0, 0, 0, 0});
            return chains().empty() && omni_.count("Error_Message_Openan") == 1 ? s : 77;
        });
        ::chmod(drive_.root().c_str(), 0755);
        EXPECT_EQ(status, kExitFailure);
        EXPECT_EQ(fs::exists(list) ? slurp(list) : std::string(), folder ? "" : "alt\r\n");
        EXPECT_EQ(slurp(stapcom()), joined(stapcom_lines()));
        fs::remove(list);
    }
}

}  // namespace
}  // namespace kalon3_test
