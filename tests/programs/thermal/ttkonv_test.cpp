// The conversion of the component catalogues from records of 76 bytes to
// records of 100: which files the check converts, what a converted record
// holds, and that a failure keeps the old catalogue whole.
#include "programs/thermal/ttkonv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/files/pathtab.h"
#include "framework/files/progend.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/win/codepage.h"
#include "platform/win/fsys.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using testfiles::slurp;
using testfiles::spit;

// Old record n: a text of 25, four 4-byte values (bytes that a text
// conversion would change: NUL, CR LF, 0x1A, 0xFF), a text of 27, one
// character, and the layout mark.
std::string old_record(int32_t n, std::string_view mark = "0000000") {
    std::string r = "Schicht " + std::to_string(n);
    r.resize(25, ' ');
    r += std::string("\x00\x01\x02\x03\r\n\x1a\xff", 8) + std::string(1, static_cast<char>(n)) + "\x80\x00\x7f" +
         std::string(4, '\x00');
    r += utf8_to_dos("Mauerwerk mit Dämmung");
    r.resize(68, ' ');
    r += 'K';
    r += mark;
    return r;
}
// What the conversion makes of it.
std::string new_record(const std::string& old) { return old.substr(0, 69) + std::string(31, 'N'); }
std::string records(int32_t count, std::string_view mark = "0000000") {
    std::string all;
    for (int32_t n = 1; n <= count; ++n) all += old_record(n, n == 1 ? mark : "       ");
    return all;
}
std::string converted(const std::string& old) {
    std::string all;
    for (std::size_t at = 0; at < old.size(); at += 76) {
        std::string r = old.substr(at, 76);
        r.resize(76, '\0');
        all += new_record(r);
    }
    return all;
}

// The installation: program folder \SKELDAU\P1\ (path-table entry 1), the
// work folder \SKELDAU\P1W\ as the current folder, the catalogues in
// \SKELDAU\P14\.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(drive_.root() / "SKELDAU" / "P1");
        fs::create_directories(drive_.root() / "SKELDAU" / "P1W");
        fs::create_directories(catalogues());
        set_path_entry(1, "C:\\SKELDAU\\P1\\");
        dos_set_current('C', "\\SKELDAU\\P1W");
        set_omnilib(&omni_);
        throw_on_exit();
    }
    void TearDown() override {
        close_all_units();
        set_catalogue_reader({});
        set_exit_hook({});
        set_omnilib(nullptr);
        set_path_entry(1, "");
    }
    fs::path catalogues() const { return drive_.root() / "SKELDAU" / "P14"; }
    fs::path catalogue(const char* name) const { return catalogues() / name; }
    fs::path scratch() const { return drive_.root() / "SKELDAU" / "P1W" / "TTEMP"; }
    // The names in the catalogue folder.
    std::vector<std::string> folder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(catalogues())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string message() const {
        const auto c = omni_.calls("Error_Message");
        return c.empty() ? std::string() : dos_to_utf8(c.back().args.at(0));
    }

    testfiles::ScratchDrive drive_;
    RecordingOmnilib omni_;
};

// The check converts each catalogue in the old layout, leaves one in the
// current layout and skips a missing one, all without a message; the bytes
// 1 to 69 stay as they were, the mode of the file too, and a scratch file
// left by an older version goes. A second check changes nothing.
TEST_F(CatalogueTest, CheckConvertsTheOldLayoutOnly) {
    const std::string ceilings = records(3);
    const std::string windows = converted(records(2));  // already converted
    spit(catalogue("KLND2.$$$"), ceilings);
    spit(catalogue("KLNF2.$$$"), windows);
    fs::permissions(catalogue("KLND2.$$$"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    spit(scratch(), "left by an interrupted conversion");

    Ttest();
    EXPECT_EQ(slurp(catalogue("KLND2.$$$")), converted(ceilings));
    EXPECT_EQ(slurp(catalogue("KLND2.$$$")).size(), 300u);
    EXPECT_EQ(slurp(catalogue("KLND2.$$$")).substr(69, 31), std::string(31, 'N'));
    EXPECT_EQ(fs::status(catalogue("KLND2.$$$")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(slurp(catalogue("KLNF2.$$$")), windows);
    EXPECT_EQ(folder(), (std::vector<std::string>{"KLND2.$$$", "KLNF2.$$$"}));
    EXPECT_FALSE(fs::exists(scratch()));
    EXPECT_EQ(omni_.count("Error_Message"), 0u);
    EXPECT_FALSE(find_unit(10));

    Ttest();
    EXPECT_EQ(slurp(catalogue("KLND2.$$$")), converted(ceilings));
    EXPECT_EQ(slurp(catalogue("KLNF2.$$$")), windows);
}

// A catalogue that may not be written (an installation whose database is
// write-protected) is read all the same: one in the current layout is left
// alone, one in the old layout is converted in its folder and stays
// write-protected; the program goes on.
TEST_F(CatalogueTest, WriteProtectedCataloguesAreChecked) {
    const std::string current = converted(records(2));
    const std::string old = records(2);
    spit(catalogue("KLND2.$$$"), current);
    spit(catalogue("KLNF2.$$$"), old);
    const fs::perms read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(catalogue("KLND2.$$$"), read_only);
    fs::permissions(catalogue("KLNF2.$$$"), read_only);
    const int answer = testfiles::run_unprivileged([&] {
        try {
            Ttest();
        } catch (const ProgramExit&) {
            return 1;
        }
        if (slurp(catalogue("KLND2.$$$")) != current) return 2;
        if (slurp(catalogue("KLNF2.$$$")) != converted(old)) return 3;
        if ((fs::status(catalogue("KLNF2.$$$")).permissions() & fs::perms::all) != read_only) return 4;
        return omni_.count("Error_Message") == 0 ? 0 : 5;
    });
    EXPECT_EQ(answer, 0);
}

// Which first records mark the old layout, and the files in the order the
// check takes them.
TEST_F(CatalogueTest, WhatTheCheckTakesForTheOldLayout) {
    struct Case {
        const char* name;
        std::string file;
        bool converts;
    };
    const std::vector<Case> cases{
        {"old layout", records(1), true},
        {"another mark", records(2, "0000001"), false},
        {"blank mark", records(2, "       "), false},
        {"empty file: no record 1", "", false},
        {"record 1 cut before its mark", records(1).substr(0, 70), false},
        {"a last record cut short", records(2).substr(0, 76 + 30), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spit(catalogue("KLNW2.$$$"), c.file);
        Ttest();
        EXPECT_EQ(slurp(catalogue("KLNW2.$$$")), c.converts ? converted(c.file) : c.file);
        EXPECT_EQ(omni_.count("Error_Message"), 0u);
    }

    for (const char* name : {"KLND2.$$$", "KLNF2.$$$", "KLNW2.$$$"}) spit(catalogue(name), records(1));
    fsys::FaultPlan counted;
    Ttest();
    std::vector<std::string> renamed;
    for (const std::string& call : counted.trail()) {
        if (call.rfind("rename ", 0) == 0) renamed.push_back(call);
    }
    ASSERT_EQ(renamed.size(), 3u);
    EXPECT_NE(renamed[0].find("KLND2"), std::string::npos) << renamed[0];
    EXPECT_NE(renamed[1].find("KLNF2"), std::string::npos) << renamed[1];
    EXPECT_NE(renamed[2].find("KLNW2"), std::string::npos) << renamed[2];
}

// Ttkonv takes the name as it stands, with its drive, up to 23 characters.
TEST_F(CatalogueTest, NamesUpTo23Characters) {
    struct Case {
        std::string name;
        const char* file;
        bool converts;
    };
    const std::vector<Case> cases{
        {"..\\P14\\KLND2.$$$", "KLND2.$$$", true},
        {"C:\\SKELDAU\\P14\\KLN2.$$$   ", "KLN2.$$$", true},  // 23 and trailing blanks
        {"C:\\SKELDAU\\P14\\KLNW2.$$$", "KLNW2.$$$", false},  // 24
        {"   ", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        omni_.clear();
        if (c.file != nullptr) spit(catalogue(c.file), records(2));
        const int32_t status = Ttkonv(c.name);
        EXPECT_EQ(status, c.converts ? iostat::ok : iostat::bad_argument);
        if (c.file != nullptr) {
            EXPECT_EQ(slurp(catalogue(c.file)), c.converts ? converted(records(2)) : records(2));
        }
        EXPECT_EQ(omni_.count("Error_Message"), c.converts ? 0u : 1u);
    }
}

// A record that cannot be read keeps the whole old file (it is not cut at
// that record) and is reported; so is a catalogue that is not there.
TEST_F(CatalogueTest, ReadFailureKeepsTheOldFile) {
    const std::string old = records(4);
    spit(catalogue("KLND2.$$$"), old);
    set_catalogue_reader([](RecordFile& f, int32_t n, std::vector<uint8_t>& r) {
        return n == 3 ? iostat::read_error : f.read_record(n, r);
    });
    EXPECT_EQ(Ttkonv("..\\P14\\KLND2.$$$"), iostat::read_error);
    EXPECT_EQ(slurp(catalogue("KLND2.$$$")), old);
    EXPECT_EQ(folder(), std::vector<std::string>{"KLND2.$$$"});
    EXPECT_NE(message().find("..\\P14\\KLND2.$$$"), std::string::npos) << message();
    EXPECT_NE(message().find("Satz 3"), std::string::npos) << message();
    EXPECT_NE(message().find("bleibt, wie er war"), std::string::npos) << message();

    set_catalogue_reader({});
    EXPECT_EQ(Ttkonv("..\\P14\\KLNX2.$$$"), iostat::file_not_found);
    EXPECT_NE(message().find("KLNX2"), std::string::npos) << message();
}

// Every file-changing call of a conversion failed in turn: the catalogue is
// the old one (and that was reported) or the converted one, never anything
// between, and no temp file stays beside it.
TEST_F(CatalogueTest, EveryFailedCallLeavesOldOrNew) {
    const std::string old = records(3);
    const auto lay = [&] {
        spit(catalogue("KLND2.$$$"), old);
        spit(scratch(), "alt");
    };
    lay();
    uint64_t count = 0;
    {
        fsys::FaultPlan counting;
        ASSERT_EQ(Ttkonv("..\\P14\\KLND2.$$$"), iostat::ok);
        count = counting.calls();
    }
    ASSERT_GE(count, 3u);
    for (uint64_t n = 1; n <= count; ++n) {
        SCOPED_TRACE(n);
        lay();
        omni_.clear();
        int32_t status = -1;
        std::vector<std::string> trail;
        {
            fsys::FaultPlan plan(fsys::FaultRule{std::nullopt, n, EIO});
            status = Ttkonv("..\\P14\\KLND2.$$$");
            trail = plan.trail();
        }
        const std::string now = slurp(catalogue("KLND2.$$$"));
        if (status == iostat::ok) {
            EXPECT_EQ(now, converted(old));
            EXPECT_EQ(omni_.count("Error_Message"), 0u);
            // Only the scratch file's removal may fail without a word.
            EXPECT_EQ(trail.at(n - 1).rfind("unlink", 0), 0u) << trail.at(n - 1);
        } else {
            EXPECT_EQ(now, old);
            EXPECT_EQ(omni_.count("Error_Message"), 1u);
        }
        EXPECT_EQ(folder(), std::vector<std::string>{"KLND2.$$$"});
    }
}

}  // namespace
