// The window system's library calls: string files (their rules, the
// search beside the executables and in the current folder, the placeholder
// replacement) and the file copy through the file layer.
#include "platform/win/winlib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win/dospath.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using testfiles::slurp;
using testfiles::spit;

TEST(StringFile, RulesOfTheFile) {
    const auto ok = parse_string_file("# Kommentar\r\n\r\n1120 Position %s fehlt.\r\n7 a\\nb \\\\ c\n65535 x\n");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->at(1120), "Position %s fehlt.");
    EXPECT_EQ(ok->at(7), "a\nb \\ c");
    EXPECT_EQ(ok->size(), 3U);
    EXPECT_TRUE(parse_string_file("").has_value());
    // 500 characters is the longest text; the list below refuses 501.
    EXPECT_EQ(parse_string_file("1 " + std::string(500, 'x'))->at(1).size(), 500U);
    // One bad line refuses the whole file: no text, no blank after the number, no number, a number
    // above 65535, a number used twice, an unfinished or unknown escape, a NUL, or a text too
    // long. The NUL case passes its length 6 because a plain literal would end at the NUL and
    // leave the valid "1 a".
    for (const std::string& bad : std::vector<std::string>{"1120\n", "1120Text\n", "x 1\n", "65536 zu groß\n", "1 a\n1 b\n", "1 a\\\n",
                                  "1 a\\t\n", std::string("1 a\0b\n", 6), "1 " + std::string(501, 'x')}) {
        EXPECT_FALSE(parse_string_file(bad).has_value()) << bad;
    }
}

// Names are used in order and inserted text is not scanned again. A placeholder without a name
// left stays as it is.
TEST(StringFile, PlaceholdersAreReplacedAsText) {
    const std::vector<std::string> names{"WAND %d", "DACH"};
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {"%s nimmt von %s", "WAND %d nimmt von DACH"},  // a "%" in a name stays text
        {"ohne", "ohne"},
        {"nur %s", "nur WAND %d"},
        {"%s %s %s", "WAND %d DACH %s"},  // one more than names
        {"Ende %", "Ende %"},             // a trailing "%"
        {"%n%x", "WAND %dDACH"},          // any character after "%"
    };
    for (const Case& c : cases) EXPECT_EQ(replace_placeholders(c.text, names), c.want) << c.text;
}

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        programs_ = testfiles::test_folder("winlib_programs");
        const char* old = std::getenv("SKD_PROGRAM_DIR");
        had_ = old != nullptr;
        // Copied before setenv, which may invalidate the pointer getenv returned. had_ keeps a
        // variable that was unset apart from one that was empty.
        if (had_) old_ = old;
        setenv("SKD_PROGRAM_DIR", programs_.c_str(), 1);
    }
    // Also undoes the folder a test sets for itself, since the environment outlives the fixture.
    void TearDown() override {
        if (had_) setenv("SKD_PROGRAM_DIR", old_.c_str(), 1);
        else unsetenv("SKD_PROGRAM_DIR");
    }
    // The default of 501 holds the longest text, 500 characters, and its end mark. The buffer
    // starts full of 'x' and is cut to the returned count, so a count that is too high would show.
    std::string text(LibraryHandle h, uint32_t id, std::size_t size = 501) {
        std::string b(size, 'x');
        const int32_t n = LoadStringA(h, id, std::span<char>(b.data(), b.size()));
        return b.substr(0, static_cast<std::size_t>(std::max(n, 0)));
    }
    testfiles::ScratchDrive drive_;
    fs::path programs_;
    bool had_ = false;
    std::string old_;
};

TEST_F(LibraryTest, FoundBesideTheProgramsThenInTheCurrentFolder) {
    EXPECT_EQ(LoadLibraryA("Trnsres.deu"), 0);
    fs::create_directories(drive_.root() / "WORK");
    dos_set_current('C', "\\WORK\\");
    // Written in another case than the name asked for: the search must ignore case.
    spit(drive_.root() / "WORK" / "trnsres.DEU", "1 hier\n");
    LibraryHandle h = LoadLibraryA("Trnsres.deu");
    ASSERT_NE(h, 0);
    EXPECT_EQ(text(h, 1), "hier");
    EXPECT_EQ(FreeLibrary(h), 1);
    EXPECT_EQ(FreeLibrary(h), 0);
    EXPECT_EQ(text(h, 1), "");  // freed

    // The file in WORK is still there, so reading "daneben" proves that the program folder comes
    // first.
    spit(programs_ / "TRNSRES.DEU", "1 daneben\n2 Lastübernahme\n");
    h = LoadLibraryA("Trnsres.deu\0  ");
    ASSERT_NE(h, 0);
    EXPECT_EQ(text(h, 1), "daneben");
    EXPECT_EQ(text(h, 2), "Lastübernahme");
    EXPECT_EQ(text(h, 3), "");   // a missing string
    // Five places take four characters and the end mark.
    EXPECT_EQ(text(h, 2, 5), "Last");  // cut to the buffer
    FreeLibrary(h);
    // A broken file counts as missing; a name with a folder is refused.
    spit(programs_ / "TRNSRES.DEU", "1 daneben\nkaputt\n");
    // The good file in WORK does not step in: a broken file beside the programs ends the search.
    EXPECT_EQ(LoadLibraryA("Trnsres.deu"), 0);
    EXPECT_EQ(LoadLibraryA("..\\Trnsres.deu"), 0);
    EXPECT_EQ(LoadLibraryA(""), 0);
}

TEST_F(LibraryTest, TheInstalledStringsAreThere) {
    setenv("SKD_PROGRAM_DIR", (fs::path(SKD_BUILD_DIR) / "bin").c_str(), 1);
    const LibraryHandle h = LoadLibraryA("Trnsres.deu");
    ASSERT_NE(h, 0);
    // text() gives "" for a missing string, so this also finds a number left out of the file.
    for (const uint32_t id : {1120U, 1121U, 1122U, 1200U, 1201U}) EXPECT_FALSE(text(h, id).empty()) << id;
    // The names go where the placeholders are: one in 1120, two in 1121, 1122.
    const auto count = [](const std::string& s) { return std::count(s.begin(), s.end(), '%'); };
    // Only the "%" is counted, as the replacement accepts any character after it. With too many, a
    // placeholder would stay in the message; with too few, a name would be lost.
    EXPECT_EQ(count(text(h, 1120)), 1);
    EXPECT_EQ(count(text(h, 1121)), 2);
    EXPECT_EQ(count(text(h, 1122)), 2);
    FreeLibrary(h);
}

TEST_F(LibraryTest, CopyReplacesTheTargetWhole) {
    const fs::path& r = drive_.root();
    spit(r / "ARBI", "neu\r\n");
    // Longer than the new content, so that any old bytes left behind would show.
    spit(r / "dat0001.030", "alt und laenger\r\n");
    EXPECT_EQ(CopyFileA("ARBI", "C:\\dat0001.030", 0), 1);
    EXPECT_EQ(slurp(r / "dat0001.030"), "neu\r\n");
    spit(r / "dat0001.030", "alt\r\n");
    // A last argument of 1 refuses to replace an existing target, which is found here although its
    // name is written in another case.
    EXPECT_EQ(CopyFileA("arbi", "C:\\DAT0001.030", 1), 0);  // kept
    EXPECT_EQ(slurp(r / "dat0001.030"), "alt\r\n");
    // A missing source must fail before the target is touched.
    EXPECT_EQ(CopyFileA("FEHLT", "C:\\dat0001.030", 0), 0);
    EXPECT_EQ(slurp(r / "dat0001.030"), "alt\r\n");
    // A path that climbs above the root of the drive is refused, and nothing appears outside it.
    EXPECT_EQ(CopyFileA("ARBI", "C:\\..\\draussen", 0), 0);
    EXPECT_FALSE(fs::exists(r.parent_path() / "draussen"));
    EXPECT_EQ(CopyFileA("ARBI", "C:\\FEHLT\\dat0001.030", 0), 0);
    // Nothing is left beside the target.
    int32_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(r)) ++files;
    // ARBI and dat0001.030 only: no temporary file, no second spelling of the target and no folder
    // made for the failed copy.
    EXPECT_EQ(files, 2);
}

}  // namespace
