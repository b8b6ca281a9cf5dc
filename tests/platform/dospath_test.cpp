#include "platform/win/dospath.h"

#include <gtest/gtest.h>

#include "platform/win/beneath.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

// Drive C: is a fresh folder holding
//   BCONF, SKELDAU/W1/D1/PLANN, SKELDAU/W1/D1/ARB1, SKELDAU/p1w/NAMPR.TXT;
// drive D: a second folder holding DATEN. The parameter: whole paths through
// openat2 (true) or the walk name by name (false).
class DosPath : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        fsys::use_openat2(GetParam());
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        base_ = fs::temp_directory_path() /
                ("skd_dospath_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" + name);
        fs::remove_all(base_);
        c_ = base_ / "c";
        d_ = base_ / "d";
        fs::create_directories(c_ / "SKELDAU" / "W1" / "D1");
        fs::create_directories(c_ / "SKELDAU" / "p1w");
        fs::create_directories(d_);
        touch(c_ / "BCONF");
        touch(c_ / "SKELDAU" / "W1" / "D1" / "PLANN");
        touch(c_ / "SKELDAU" / "W1" / "D1" / "ARB1");
        touch(c_ / "SKELDAU" / "p1w" / "NAMPR.TXT");
        touch(d_ / "DATEN");
        dos_clear_drives();
        dos_set_drive('C', c_);
        dos_set_drive('d', d_);
        dos_set_current('C', "\\");
    }
    void TearDown() override {
        fsys::use_openat2(true);
        dos_clear_drives();
        fs::remove_all(base_);
    }
    static void touch(const fs::path& p) { std::ofstream(p) << "x"; }

    fs::path base_, c_, d_;
};

INSTANTIATE_TEST_SUITE_P(Resolution, DosPath, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "openat2" : "walk"; });

TEST_P(DosPath, MapsComponentsCaseInsensitively) {
    struct Case {
        const char* dos;
        fs::path want;  // below drive C: unless absolute
    };
    const Case cases[] = {
        {"C:\\BCONF", "BCONF"},
        {"c:\\bconf", "BCONF"},
        {"bconf", "BCONF"},                                  // current drive and folder
        {"\\Skeldau\\w1\\d1\\plann", "SKELDAU/W1/D1/PLANN"},
        {"C:/skeldau/W1/D1/arb1", "SKELDAU/W1/D1/ARB1"},     // forward slashes
        {"C:\\SKELDAU\\W1\\D1\\ARB1.", "SKELDAU/W1/D1/ARB1"},  // trailing dot dropped
        {"C:\\SKELDAU\\.\\W1\\..\\P1W\\nampr.txt", "SKELDAU/p1w/NAMPR.TXT"},
        {"C:\\SKELDAU\\\\W1\\", "SKELDAU/W1"},               // doubled and trailing separators
        {"C:\\BCONF     ", "BCONF"},                          // trailing blanks of a fixed field
        {"C:\\", ""},
        {"C:", ""},
        {"C:\\SKELDAU\\W1\\D1\\dat0001.001", "SKELDAU/W1/D1/dat0001.001"},  // missing: as written
        {"C:\\skeldau\\NEU\\Sub\\x.Dat", "SKELDAU/NEU/Sub/x.Dat"},  // all after the first missing one as written
        {"C:\\BCONF\\X", "BCONF/X"},                       // below a file: as written, the open fails
        {"D:\\daten", d_ / "DATEN"},
    };
    for (const auto& c : cases) {
        const DosPathResult r = dos_map(c.dos);
        ASSERT_TRUE(r.ok) << c.dos << ": " << r.error;
        const fs::path want = c.want.is_absolute() ? c.want : (c.want.empty() ? c_ : c_ / c.want);
        EXPECT_EQ(r.path, want) << c.dos;
    }
    // A field with NULs behind the name, as a library leaves it.
    EXPECT_EQ(dos_to_linux(std::string_view("ARB1\0\0 \0", 8)), c_ / "ARB1");  // not there yet: as written
    dos_set_current('C', "\\SKELDAU\\W1\\D1");
    EXPECT_EQ(dos_to_linux(std::string_view("ARB1\0\0 \0", 8)), c_ / "SKELDAU/W1/D1/ARB1");
}

TEST_P(DosPath, DosLettersInNames) {
    // Bytes are code page 437; names on disk are UTF-8; ä finds Ä.
    touch(c_ / "WÄRME.DAT");
    EXPECT_EQ(dos_to_linux("C:\\W\x84RME.DAT"), c_ / "WÄRME.DAT");
    EXPECT_EQ(dos_to_linux("C:\\\x9A" "BER"), c_ / "ÜBER");
}

TEST_P(DosPath, PrefersExactSpellingThenSortedOrder) {
    touch(c_ / "bconf");
    touch(c_ / "Bconf");
    EXPECT_EQ(dos_to_linux("C:\\bconf"), c_ / "bconf");
    EXPECT_EQ(dos_to_linux("C:\\Bconf"), c_ / "Bconf");
    EXPECT_EQ(dos_to_linux("C:\\BCONF"), c_ / "BCONF");
    EXPECT_EQ(dos_to_linux("C:\\bConf"), c_ / "BCONF");  // first in byte order
    fs::create_directories(c_ / "skeldau" / "w1");
    EXPECT_EQ(dos_to_linux("C:\\Skeldau\\W1\\D1\\PLANN"), c_ / "SKELDAU/W1/D1/PLANN");
}

TEST_P(DosPath, CurrentFolderAndDriveRelativePaths) {
    dos_set_current('c', "\\SKELDAU\\W1");
    EXPECT_EQ(dos_current_drive(), 'C');
    EXPECT_EQ(dos_current_folder(), "\\SKELDAU\\W1");
    EXPECT_EQ(dos_to_linux("D1\\PLANN"), c_ / "SKELDAU/W1/D1/PLANN");
    EXPECT_EQ(dos_to_linux("C:D1\\PLANN"), c_ / "SKELDAU/W1/D1/PLANN");  // drive without backslash
    EXPECT_EQ(dos_to_linux("..\\p1w\\nampr.txt"), c_ / "SKELDAU/p1w/NAMPR.TXT");
    EXPECT_EQ(dos_to_linux("\\BCONF"), c_ / "BCONF");
    EXPECT_EQ(dos_to_linux("D:DATEN"), d_ / "DATEN");  // another drive: its root

    dos_set_current('C', "D1");  // relative to the current folder
    EXPECT_EQ(dos_current_folder(), "\\SKELDAU\\W1\\D1");
    dos_set_current('C', "..\\..\\..\\..");  // would leave the drive: unchanged
    EXPECT_EQ(dos_current_folder(), "\\SKELDAU\\W1\\D1");
    dos_set_current('D', "\\");
    EXPECT_EQ(dos_current_drive(), 'D');
    EXPECT_EQ(dos_to_linux("daten"), d_ / "DATEN");
    EXPECT_EQ(dos_to_linux("C:BCONF"), c_ / "BCONF");  // C: is no longer current: its root
}

TEST_P(DosPath, NullDevice) {
    for (const char* p : {"NUL", "nul", "C:\\SKELDAU\\nul.lst", "C:\\NEU\\NUL", "Nul.", "NUL  "})
        EXPECT_EQ(dos_to_linux(p), fs::path("/dev/null")) << p;
    EXPECT_NE(dos_to_linux("C:\\NULL"), fs::path("/dev/null"));
    EXPECT_NE(dos_to_linux("C:\\NUL\\X"), fs::path("/dev/null"));
}

TEST_P(DosPath, RefusesBadPaths) {
    const std::string_view bad[] = {
        "",
        "   ",
        "C:\\..",
        "C:\\SKELDAU\\..\\..\\x",
        "..",
        "E:\\X",                           // unknown drive
        "1:\\X",
        "C:\\A:B",
        "C:\\A\x01" "B",
        std::string_view("C:\\A\0B", 6),   // NUL inside the path
        "C:\\a<b",
        "C:\\a|b",
        "\\\\server\\share\\x",
        "C:\\...\\x",
    };
    for (std::string_view p : bad) {
        const DosPathResult r = dos_map(p);
        EXPECT_FALSE(r.ok) << p;
        EXPECT_FALSE(r.error.empty()) << p;
        EXPECT_EQ(dos_to_linux(p), fs::path()) << p;
    }
    dos_clear_drives();
    EXPECT_FALSE(dos_map("BCONF").ok);
    EXPECT_FALSE(dos_drive_folder('C').has_value());
}

TEST_P(DosPath, RefusesLinksLeavingTheDrive) {
    fs::create_directories(base_ / "outside");
    touch(base_ / "outside" / "secret");
    fs::create_directory_symlink(base_ / "outside", c_ / "LINK");
    fs::create_directory_symlink(c_ / "SKELDAU", c_ / "INSIDE");
    EXPECT_FALSE(dos_map("C:\\link\\secret").ok);
    EXPECT_FALSE(dos_map("C:\\LINK").ok);
    EXPECT_FALSE(dos_map("C:\\LINK\\NEW.DAT").ok);
    // A link to a missing target outside: creating the file would follow it.
    fs::create_symlink(base_ / "outside" / "new.dat", c_ / "DANGLING");
    EXPECT_FALSE(dos_map("C:\\dangling").ok);
    fs::create_symlink("DANGLING", c_ / "CHAIN");
    EXPECT_FALSE(dos_map("C:\\chain").ok);
    fs::create_symlink("LOOP", c_ / "LOOP");
    EXPECT_FALSE(dos_map("C:\\loop").ok);
    const DosPathResult r = dos_map("C:\\inside\\w1\\d1\\plann");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.path, c_ / "INSIDE/W1/D1/PLANN");
}

TEST_P(DosPath, InitFromEnvironment) {
    const char* old = std::getenv("SKD_ROOT");
    const std::string saved = old ? old : "";
    setenv("SKD_ROOT", d_.c_str(), 1);
    dos_set_current('D', "\\");
    dos_init_from_environment();
    EXPECT_EQ(dos_drive_folder('c'), d_);
    EXPECT_EQ(dos_current_drive(), 'C');
    EXPECT_EQ(dos_current_folder(), "\\");
    EXPECT_EQ(dos_to_linux("daten"), d_ / "DATEN");
    if (old) setenv("SKD_ROOT", saved.c_str(), 1);
    else unsetenv("SKD_ROOT");
}


TEST_P(DosPath, TheDriveMapOfTheInstallation) {
    const char* old = std::getenv("SKD_ROOT");
    const std::string saved = old ? old : "";
    setenv("SKD_ROOT", c_.c_str(), 1);
    const fs::path stick = base_ / "stick", file = base_ / "datei";
    fs::create_directories(stick);
    touch(file);
    // Keys either case; C and non-letters, relative values and values
    // outside the section do not count.
    std::ofstream(c_ / "SKELDAU" / "SKELDAU.INI")
        << "[Graphic]\r\nE=/nicht/hier\r\n[Laufwerke]\r\nA=" << stick.string() << "\r\nd=" << d_.string()
        << "\r\nC=/anderswo\r\nF=relativ/ordner\r\n1=/eins\r\nAA=/zwei\r\nG=" << file.string()
        << "\r\nH=/fehlt/ganz\r\nI=\r\n";
    dos_clear_drives();
    dos_init_from_environment();
    EXPECT_EQ(dos_drive_folder('A'), stick);
    EXPECT_EQ(dos_drive_folder('D'), d_);
    EXPECT_EQ(dos_drive_folder('C'), c_);
    EXPECT_EQ(dos_drive_folder('G'), file);  // mapped: the drive is not ready
    EXPECT_EQ(dos_drive_folder('H'), fs::path("/fehlt/ganz"));
    for (const char d : {'B', 'E', 'F', 'I', 'Z'}) EXPECT_FALSE(dos_drive_folder(d).has_value()) << d;
    EXPECT_EQ(dos_to_linux("D:\\PLAN"), d_ / "PLAN");
    // A link on a mapped drive that leaves it is refused there as on C:.
    fs::create_symlink(c_, d_ / "HINAUS");
    EXPECT_FALSE(dos_map("D:\\hinaus\\BCONF").ok);
    // Without the file only C: is there.
    fs::remove(c_ / "SKELDAU" / "SKELDAU.INI");
    dos_clear_drives();
    dos_init_from_environment();
    EXPECT_FALSE(dos_drive_folder('A').has_value());
    if (old) setenv("SKD_ROOT", saved.c_str(), 1);
    else unsetenv("SKD_ROOT");
}

}  // namespace
