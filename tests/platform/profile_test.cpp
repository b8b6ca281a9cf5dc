#include "platform/win/profile.h"

#include <gtest/gtest.h>

#include "platform/fsys_faults.h"
#include "platform/win/dospath.h"

#include <fstream>
#include <sstream>

namespace {

class Profile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("skd_profile_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ini_ = dir_ / "skeldau.ini";
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(const std::string& content) {
        std::ofstream out(ini_, std::ios::binary);
        out << content;
    }
    std::string read() const {
        std::ifstream in(ini_, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path dir_;
    fs::path ini_;
};

TEST_F(Profile, ReadsValuesAsWindowsDoes) {
    write("; settings\r\n"
          "[Graphic]\r\n"
          "Res=3\r\n"
          "  xpixels =  800  \r\n"
          "quoted=\"  two words  \"\r\n"
          "single='x'\r\n"
          "half=\"open\r\n"
          "empty=\r\n"
          "noequals\r\n"
          "Res=1\r\n"
          "[EGAFont]\r\n"
          "Font_32=t'Terminal'h8w8b\r\n"
          "[graphic]\r\n"
          "ypixels=600\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* want;
    };
    const Case cases[] = {
        {"Graphic", "Res", "3"},                 // the first of two keys
        {"GRAPHIC", "RES", "3"},                 // any case
        {"graphic", "XPixels", "800"},           // blanks around name and value trimmed
        {"Graphic", "quoted", "  two words  "},  // quotes stripped, blanks inside kept
        {"Graphic", "single", "x"},
        {"Graphic", "half", "\"open"},           // one quote alone stays
        {"Graphic", "empty", ""},
        {"Graphic", "noequals", "DEF"},          // not a key line
        {"Graphic", "ypixels", "DEF"},           // only the first [Graphic] counts
        {"EGAFont", "Font_32", "t'Terminal'h8w8b"},
        {"pfade", "helpRoot", "DEF"},
        {"Graphic", "; settings", "DEF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(profile_get_string(ini_, c.section, c.key, "DEF", 80), c.want) << c.section << "/" << c.key;
}

TEST_F(Profile, DefaultsAndBuffer) {
    // Missing file, section, key: the default, its trailing blanks trimmed.
    EXPECT_EQ(profile_get_string(dir_ / "none.ini", "pfade", "helpRoot", "DeFaUlT", 80), "DeFaUlT");
    write("[Bueroname]\nFuss1=Brelmark Programmsysteme GmbH\nFont=t'Terminal'h8w8b18x20\n");
    EXPECT_EQ(profile_get_string(ini_, "Bueroname", "Fuss2", " ", 80), "");
    EXPECT_EQ(profile_get_string(ini_, "Other", "Fuss1", "NEIN", 80), "NEIN");

    // A buffer of n bytes holds n - 1 characters, for values and defaults.
    EXPECT_EQ(profile_get_string(ini_, "Bueroname", "Font", "", 20), "t'Terminal'h8w8b18x");
    EXPECT_EQ(profile_get_string(ini_, "Bueroname", "Fuss1", "", 9), "Brelmark");
    EXPECT_EQ(profile_get_string(ini_, "Bueroname", "Fuss1", "", 1), "");
    EXPECT_EQ(profile_get_string(ini_, "Bueroname", "Fuss1", "", 0), "");
    EXPECT_EQ(profile_get_string(ini_, "Bueroname", "Fuss9", "DEFAULT", 4), "DEF");

    char buf[9];
    std::fill(std::begin(buf), std::end(buf), 'X');
    EXPECT_EQ(profile_get_string(ini_, "Bueroname", "Fuss1", "", buf, sizeof buf), 8);
    EXPECT_STREQ(buf, "Brelmark");
    char one[1] = {'X'};
    EXPECT_EQ(profile_get_string(ini_, "Bueroname", "Fuss1", "", one, 1), 0);
    EXPECT_EQ(one[0], '\0');
}

TEST_F(Profile, ReadsIntegers) {
    write("[Graphic]\nRes=-1\nx=640 pixels\ny=abc\nz=\nq=\"12\"\nbig=99999999999\nneg=-99999999999\nplus=+7\n");
    struct Case {
        const char* key;
        int32_t want;
    };
    const Case cases[] = {
        {"Res", -1},  {"x", 640}, {"y", 0},   {"z", 77},           {"missing", 77},
        {"q", 12},    {"big", INT32_MAX},     {"neg", INT32_MIN},  {"plus", 7},
    };
    for (const auto& c : cases) EXPECT_EQ(profile_get_int(ini_, "graphic", c.key, 77), c.want) << c.key;
    EXPECT_EQ(profile_get_int(dir_ / "none.ini", "Graphic", "Res", 0), 0);
}

TEST_F(Profile, WriteKeepsEveryOtherLine) {
    const std::string before =
        "; Bildschirm\r\n"
        "[Graphic]\r\n"
        "Res=3\r\n"
        "xpixels=960\r\n"
        "\r\n"
        "[graphic]\r\n"
        "Res=9\r\n"
        "[pfade]\r\n"
        "helpRoot = C:\\HILFE\r\n";
    write(before);
    ASSERT_TRUE(profile_write_string(ini_, "GRAPHIC", "res", "2"));
    ASSERT_TRUE(profile_write_string(ini_, "Graphic", "ypixels", "600"));  // new key after the last line of the section
    ASSERT_TRUE(profile_write_string(ini_, "Bueroname", "Fuss1", "Ingenieurbüro"));  // new section at the end
    EXPECT_EQ(read(),
              "; Bildschirm\r\n"
              "[Graphic]\r\n"
              "Res=2\r\n"
              "xpixels=960\r\n"
              "ypixels=600\r\n"
              "\r\n"
              "[graphic]\r\n"
              "Res=9\r\n"
              "[pfade]\r\n"
              "helpRoot = C:\\HILFE\r\n"
              "\r\n"
              "[Bueroname]\r\n"
              "Fuss1=Ingenieurbüro\r\n");
    EXPECT_EQ(profile_get_int(ini_, "Graphic", "Res", 0), 2);
    EXPECT_EQ(profile_get_string(ini_, "bueroname", "fuss1", "", 80), "Ingenieurbüro");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(Profile, WriteLineEnds) {
    // LF files stay LF; a last line without a line end gets one only when
    // something follows it; a new file is CR LF.
    write("[a]\nk=1");
    ASSERT_TRUE(profile_write_string(ini_, "a", "k", "2"));
    EXPECT_EQ(read(), "[a]\nk=2");
    ASSERT_TRUE(profile_write_string(ini_, "a", "m", "3"));
    EXPECT_EQ(read(), "[a]\nk=2\nm=3\n");

    const fs::path fresh = dir_ / "win.ini";
    ASSERT_TRUE(profile_write_string(fresh, "QuickWin", "QWINMaximized", "1"));
    std::ifstream in(fresh, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "[QuickWin]\r\nQWINMaximized=1\r\n");

    write("\xEF\xBB\xBF[a]\r\nk=1\r\n");  // byte-order mark kept, section still found
    ASSERT_TRUE(profile_write_string(ini_, "a", "k", "5"));
    EXPECT_EQ(read(), "\xEF\xBB\xBF[a]\r\nk=5\r\n");
}

// A last line that ends in CR without LF: the CR is its line end, never part
// of the value, and a write keeps every other value as it was.
TEST_F(Profile, CarriageReturnEndsTheLastLine) {
    const struct {
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        // a key added after it: an LF completes the CR
        {"[Graphic]\r\nBreite=640\r", "Graphic", "Hoehe", "480", "[Graphic]\r\nBreite=640\r\nHoehe=480\r\n"},
        {"[Graphic]\nBreite=640\r", "Graphic", "Hoehe", "480", "[Graphic]\nBreite=640\r\nHoehe=480\n"},
        // a section added after it
        {"[Graphic]\r\nBreite=640\r", "Neu", "k", "1", "[Graphic]\r\nBreite=640\r\n\r\n[Neu]\r\nk=1\r\n"},
        // a key before it changed: the last line stays as it was
        {"[Graphic]\r\nRes=1\r\nBreite=640\r", "Graphic", "Res", "2", "[Graphic]\r\nRes=2\r\nBreite=640\r"},
    };
    for (const auto& c : cases) {
        write(c.before);
        EXPECT_EQ(profile_get_string(ini_, "Graphic", "Breite", "", 80), "640") << c.before;
        EXPECT_EQ(profile_get_int(ini_, "Graphic", "Breite", 0), 640) << c.before;
        ASSERT_TRUE(profile_write_string(ini_, c.section, c.key, c.value)) << c.before;
        EXPECT_EQ(read(), c.after) << c.before;
        EXPECT_EQ(profile_get_string(ini_, "Graphic", "Breite", "", 80), "640") << c.before;
        EXPECT_EQ(profile_get_string(ini_, c.section, c.key, "", 80), c.value) << c.before;
    }
    // A CR before the last one belongs to the value, before and after.
    write("[a]\nk=1\r\r");
    EXPECT_EQ(profile_get_string(ini_, "a", "k", "", 80), "1\r");
    ASSERT_TRUE(profile_write_string(ini_, "b", "m", "2"));
    EXPECT_EQ(read(), "[a]\nk=1\r\r\n\n[b]\nm=2\n");
    EXPECT_EQ(profile_get_string(ini_, "a", "k", "", 80), "1\r");
    // The last key itself replaced: its line keeps the CR as its end.
    write("[a]\r\nk=1\r");
    ASSERT_TRUE(profile_write_string(ini_, "a", "k", "2"));
    EXPECT_EQ(read(), "[a]\r\nk=2\r");
    EXPECT_EQ(profile_get_string(ini_, "a", "k", "", 80), "2");
}

TEST_F(Profile, WriteRefusesWhatOneLineCannotHold) {
    write("[a]\r\nk=1\r\n");
    const struct {
        const char* section;
        const char* key;
        std::string value;
    } bad[] = {
        {"a", "k", "1\r\n[b]"}, {"a", "k", std::string("x\0y", 3)}, {"a", "k=", "1"}, {"a", "", "1"},
        {"", "k", "1"},         {"a]", "k", "1"},                    {"a", ";k", "1"},
    };
    for (const auto& b : bad) EXPECT_FALSE(profile_write_string(ini_, b.section, b.key, b.value)) << b.key;
    EXPECT_EQ(read(), "[a]\r\nk=1\r\n");
    EXPECT_FALSE(profile_write_string(dir_ / "no" / "such" / "x.ini", "a", "k", "1"));
}

TEST_F(Profile, WriteThroughALinkKeepsTheLink) {
    write("[a]\r\nk=1\r\n");
    const fs::path link = dir_ / "win.ini";
    fs::create_symlink(ini_, link);
    ASSERT_TRUE(profile_write_string(link, "a", "k", "2"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(), "[a]\r\nk=2\r\n");
}

// Each file-changing call of a write failing in turn: false, and the file
// as it was (a mode that cannot be copied does not stop the write).
TEST_F(Profile, AFailedWriteIsReportedAndKeepsTheFile) {
    fsysfaults::fail_each_call([&] { write("[Graphic]\r\nRes=3\r\n"); },
                               [&] { return profile_write_string(ini_, "Graphic", "Res", "4"); },
                               [&](bool ok) {
                                   EXPECT_EQ(read(), ok ? "[Graphic]\r\nRes=4\r\n" : "[Graphic]\r\nRes=3\r\n");
                                   for (const auto& e : fs::directory_iterator(dir_))
                                       EXPECT_EQ(e.path().filename(), "skeldau.ini");
                               });
}

// A profile of an installation's drive, named by its DOS path: written like
// any other, in any spelling of its folder; a folder that is a link leading
// out of the drive takes no write, and a failed call keeps the file.
TEST_F(Profile, DosPathWritesStayOnTheirDrive) {
    const fs::path drive = dir_ / "c";
    const fs::path outside = dir_ / "outside";
    fs::create_directories(drive / "SKELDAU");
    fs::create_directories(outside);
    dos_clear_drives();
    dos_set_drive('C', drive);
    ini_ = drive / "SKELDAU" / "skeldau.ini";
    write("[Graphic]\r\nRes=3\r\n");
    ASSERT_TRUE(profile_write_string_dos("C:\\skeldau\\SKELDAU.INI", "Graphic", "xpixels", "640"));
    EXPECT_EQ(read(), "[Graphic]\r\nRes=3\r\nxpixels=640\r\n");
    ASSERT_TRUE(profile_write_string_dos("C:\\SKELDAU\\neu.ini", "pfade", "helpRoot", "H"));
    EXPECT_EQ(profile_get_string(drive / "SKELDAU" / "neu.ini", "pfade", "helpRoot", "-", 80), "H");

    fsysfaults::fail_each_call([&] { write("[Graphic]\r\nRes=3\r\n"); },
                               [&] { return profile_write_string_dos("C:\\SKELDAU\\skeldau.ini", "Graphic", "Res", "4"); },
                               [&](bool ok) {
                                   EXPECT_EQ(read(), ok ? "[Graphic]\r\nRes=4\r\n" : "[Graphic]\r\nRes=3\r\n");
                               });

    fs::remove_all(drive / "SKELDAU");
    fs::create_directory_symlink(outside, drive / "SKELDAU");
    EXPECT_FALSE(profile_write_string_dos("C:\\SKELDAU\\skeldau.ini", "Graphic", "Res", "1"));
    EXPECT_TRUE(fs::is_empty(outside));
    dos_clear_drives();
}

}  // namespace
