/*
 * Checks how a help entry with a picture becomes one help request to the shell, and what the
 * metafile painter makes of good and broken files. The fixture resets the shared help state, hooks
 * the plot dialog into Lmhelp and lays the files into the test's own root. The dialog tests then
 * set fields of mpull, call Lmhelp and read the events the shell recorded. The painter tests go
 * round the dialog: draw paints one file onto an image of the dialog's frame size, and its return
 * value or its pixels are compared.
 */
#include "framework/plot/helpdlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/input/lmhelp.h"
#include "incl/mpull.h"
#include "platform/qwin/png.h"
#include "platform/win/codepage.h"
#include "plot_fixture.h"

namespace {

using plottest::PlotTest;

class HelpDialogTest : public PlotTest {
protected:
    // The base fixture comes first, and the dialog is set only after lmhelp_reset, so that the
    // reset cannot undo the setting. TearDown goes the other way round and leaves the base for
    // last.
    void SetUp() override {
        PlotTest::SetUp();
        mpull.reset();
        lmhelp_reset();
        set_help_dialog(plot_help_dialog());
    }
    void TearDown() override {
        lmhelp_reset();
        PlotTest::TearDown();
    }
    // A test may lay the same file twice; without overwrite_existing, copy_file would throw on the
    // second copy.
    void copy(const std::string& name) {
        fs::copy_file(fs::path(SKD_FIXTURES) / "plot" / name, root() / name, fs::copy_options::overwrite_existing);
    }
    // A failed ASSERT leaves only this function, not the calling test, which then runs on without
    // a picture file or a help stem. Tests that want another BILD.MET must write theirs after this
    // call, because it copies the fixture's picture into place.
    void help_files() {
        HelpFiles files;
        std::string error;
        ASSERT_EQ(help_build(testfiles::slurp(fs::path(SKD_FIXTURES) / "plot" / "bild.hlt"), files, error), 0) << error;
        ASSERT_EQ(help_write(root() / "bild", files), 0);
        copy("BILD.MET");
        mpull.help_stem = Text<10>("bild");
    }
    // The events are copied in the order they were recorded, so a result stays usable after
    // clear_events.
    std::vector<ShellEvent> events(ShellEvent::Type type) const {
        std::vector<ShellEvent> out;
        for (const ShellEvent& e : shell_.events())
            if (e.type == type) out.push_back(e);
        return out;
    }
    // The image of DrawMetafileDC for a frame of 60 by 14 cells.
    static int32_t draw(Surface& image, const std::string& name) {
        image = Surface(8 * 60, 14 * 14);
        return DrawMetafileDC(image, 8, 14, 60, 14, name);
    }
    // White counts as the ground and every other colour as ink. On the image of draw, 480 by 196
    // points, the count can reach 94080.
    static int32_t ink(const Surface& s) {
        int32_t n = 0;
        for (int32_t y = 0; y < s.height(); ++y)
            for (int32_t x = 0; x < s.width(); ++x) n += s.get_pixel(x, y) != Rgb{255, 255, 255} ? 1 : 0;
        return n;
    }
    // Each entry of records is one line, so an opcode and its data are separate entries. The head
    // sets a page of 240 by 180; its first pair is the same size divided by 2.54, as 240 / 2.54 =
    // 94.48819.
    void metafile(const std::string& name, const std::vector<std::string>& records) {
        std::string s = "ANFANG METAFILE\r\n0 0\r\n 1\r\n94.48819 70.86614\r\n 2\r\n0 240. 0 180.\r\n";
        for (const auto& r : records) s += r + "\r\n";
        testfiles::spit(root() / name, s);
    }
};

TEST_F(HelpDialogTest, AHelpEntryWithAPictureGoesToTheShellAsOneBox) {
    help_files();
    mpull.help_text = -3;
    mpull.help_picture = 4;
    Lmhelp(0);
    const std::vector<ShellEvent> boxes = events(ShellEvent::Type::help);
    ASSERT_EQ(boxes.size(), 1U);
    const HelpBoxRequest& q = boxes[0].help;
    EXPECT_EQ(q.id, dialog_picture_large);
    EXPECT_EQ(q.cell_width, 8);
    EXPECT_EQ(q.cell_height, 14);
    EXPECT_EQ(q.x, 8 * 10);
    EXPECT_EQ(q.y, 14 * 2);
    EXPECT_EQ(q.width, 8 * 60 + 1);
    EXPECT_EQ(q.height, 14 * 4 + kHelpButtonHeight * 3 / 2 + 1);
    EXPECT_EQ(q.font_height, 10);
    ASSERT_EQ(q.lines.size(), 4U);
    EXPECT_EQ(text_trim_right(q.lines[0]), "Außenwand im Schnitt");
    // The rule character takes three bytes in UTF-8, hence substr(0, 3) for a single character.
    EXPECT_EQ(q.lines[3].substr(0, 3), "─");
    // The picture lies below the text, over its frame of 60 by 14 cells.
    EXPECT_EQ(q.image_x, 0);
    EXPECT_EQ(q.image_y, 14 * 4);
    EXPECT_EQ(q.image_width, 8 * 60);
    EXPECT_EQ(q.image_height, 14 * 14);
    EXPECT_EQ(q.image_rgb.size(), static_cast<std::size_t>(8 * 60 * 14 * 14 * 3));
    Surface image;
    ASSERT_EQ(draw(image, "BILD.MET"), 0);
    // Painting the same file directly with the same cell and frame sizes must give the request's
    // image byte for byte, three bytes a point.
    EXPECT_EQ(image.pixels(), q.image_rgb);
    EXPECT_GT(ink(image), 500);

    // The dialog as the shell would show it, for a look at it.
    Surface box(q.width, q.height + q.image_height);
    box.clear(Rgb{192, 192, 192});
    box.set_color(Rgb{0, 0, 0});
    box.select_font("t'Terminal'h14w8");
    for (std::size_t i = 0; i < q.lines.size(); ++i)
        box.draw_text(0, q.cell_height * static_cast<int32_t>(i), utf8_to_dos(q.lines[i]));
    Image img{q.image_width, q.image_height, q.image_rgb};
    box.put_image(q.image_x, q.image_y, img, PutMode::copy);
    const fs::path out = fs::path(SKD_BUILD_DIR) / "pictures" / "help_dialog.png";
    fs::create_directories(out.parent_path());
    EXPECT_TRUE(write_png(box, out));

    // The other form of the dialog; it ends on 2 as on 1008.
    shell_.clear_events();
    shell_.push_help(box_cancel);
    Lmhelp(-1);
    ASSERT_EQ(events(ShellEvent::Type::help).size(), 1U);
    EXPECT_EQ(events(ShellEvent::Type::help)[0].help.id, dialog_picture);
}

TEST_F(HelpDialogTest, APictureErrorEndsTheDialogWithItsMessage) {
    help_files();
    // Replaces the good picture from help_files. The colour record 140 with number 0 stands
    // between a move and a line.
    metafile("BILD.MET", {" 4", "10. 10.", " 140", "   0", " 6", "100. 100."});
    mpull.help_text = -3;
    mpull.help_picture = 4;
    Lmhelp(0);
    // The picture is painted before the request goes out, so an error leaves no help event, only
    // the message box.
    EXPECT_TRUE(events(ShellEvent::Type::help).empty());
    const std::vector<ShellEvent> boxes = events(ShellEvent::Type::box);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].title, "Fehler:");
    EXPECT_EQ(boxes[0].text, "Fehler beim Öffnen von Metafile!");
}

TEST_F(HelpDialogTest, TheDialogEndsOnCancelOrItsButtonOnly) {
    SetHelpLine("Zeile", 0);
    // The explicit length 6 keeps the closing NUL in the expected string; built from the literal
    // alone it would end after "Zeile".
    EXPECT_EQ(help_dialog_text(0).substr(0, 6), std::string("Zeile\0", 6));
    EXPECT_EQ(ShowHelpDialog(10, 5, 20, 1, 0, 0, 0, 0, " ", 1), help_box_button);
    EXPECT_EQ(help_dialog_request().lines, std::vector<std::string>{"Zeile"});
    EXPECT_EQ(help_dialog_request().image_width, 0);
    EXPECT_EQ(HelpDialogProc(help_msg_command, 5), 0);
    EXPECT_EQ(HelpDialogProc(help_msg_command, 2), 1);
}

TEST_F(HelpDialogTest, WhatThePainterMakesOfTheRecords) {
    Surface image;
    // No name: nothing drawn, no error.
    image = Surface(10, 10);
    EXPECT_EQ(DrawMetafileDC(image, 8, 14, 60, 14, "   "), 0);
    EXPECT_EQ(image.get_pixel(0, 0), Rgb{});
    struct Case {
        std::string file;
        int32_t result;
    };
    for (const Case& c : std::vector<Case>{{"end67.met", 0},      // a page of KALON3 ends with 67
                                           {"inner67.met", 0},
                                           {"opcode0.met", 0},
                                           {"text137.met", 0},
                                           {"truncated.met", 1},  // the last record's line is missing
                                           {"junk.met", 1},
                                           {"fehlt.met", 1},
                                           {"..\\BILD.MET", 1}}) {
        // Two names are not copied: fehlt.met has to be missing, and the last one leads out of the
        // directory. Both must give 1, the same result as a damaged file.
        if (c.file != "fehlt.met" && c.file.front() != '.') copy(c.file);
        EXPECT_EQ(draw(image, c.file), c.result) << c.file;
        if (c.file == "junk.met") {
            EXPECT_GT(ink(image), 0);  // junk draws what it can read
        }
    }
}

// The samples from 185 to 235 stay five points away from both ends of the line, so rounding at the
// ends does not decide the result.
TEST_F(HelpDialogTest, AfterAnArcTheLineGoesOnFromItsEnd) {
    copy("arcline.met");
    Surface image;
    ASSERT_EQ(draw(image, "arcline.met"), 0);
    // The arc ends at (120, 120) of the page, the image point (240, 65); the
    // relative line of -40 runs from there to (180, 65).
    for (int32_t x = 185; x <= 235; x += 10) EXPECT_NE(image.get_pixel(x, 65), (Rgb{255, 255, 255})) << x;
}

TEST_F(HelpDialogTest, TextsTakeTheirSizeModeAndTheirAngle) {
    // Gives the first and last row with ink. An image without ink gives (196, -1), a negative
    // difference rather than 0.
    auto height = [](const Surface& s) {
        int32_t top = s.height(), bottom = -1;
        for (int32_t y = 0; y < s.height(); ++y)
            for (int32_t x = 0; x < s.width(); ++x)
                if (s.get_pixel(x, y) != Rgb{255, 255, 255}) top = std::min(top, y), bottom = std::max(bottom, y);
        return std::make_pair(top, bottom);
    };
    Surface image;
    // Only the number after 91 differs between m1 and m2. The size 9.448819 becomes about 3.72
    // when divided by 2.54, but about 0.94 when divided by 10.
    metafile("m1.met", {"91", " 1", " 9", "9.448819 9.448819 0", " 4", "20. 90.", " 8", " 4", "WAND"});
    ASSERT_EQ(draw(image, "m1.met"), 0);
    const auto [t1, b1] = height(image);
    metafile("m2.met", {"91", " 2", " 9", "9.448819 9.448819 0", " 4", "20. 90.", " 8", " 4", "WAND"});
    ASSERT_EQ(draw(image, "m2.met"), 0);
    const auto [t2, b2] = height(image);
    EXPECT_GT(b1 - t1, b2 - t2);  // divided by 2.54 against 10
    // Turned by 90 degrees the text runs upwards from its point.
    metafile("m3.met", {" 9", "9.448819 9.448819 1.570796", " 4", "120. 20.", " 8", " 4", "WAND"});
    ASSERT_EQ(draw(image, "m3.met"), 0);
    const auto [t3, b3] = height(image);
    // Upright, the text is one letter high; turned, its four letters follow each other down the
    // image, so its extent must exceed three letter heights.
    EXPECT_GT(b3 - t3, 3 * (b1 - t1));
}

}  // namespace
