// The drawing primitives and the page start, read back from the drawing file
// record by record.
#include "programs/kalon2/formsheet/primitives.h"

#include "form_fixture.h"
#include "framework/files/print.h"
#include "framework/files/progend.h"

namespace formsheet_test {
namespace {

// Each draw here starts a new page in its own drawing file, the first numbered 102 and the next
// 103, and hands back what was read from it: raw records in p.records and strokes, arcs and texts
// sorted out of them. Positions of strokes and texts come back in page millimetres, so they can be
// compared with the arguments of the calls.
class PrimitivesTest : public FormTest {};

// The records after the page start (its header, window and the character
// size mode are left out).
std::vector<Rec> drawn(const Page& p) {
    std::vector<Rec> out;
    bool started = false;
    for (const Rec& r : p.records) {
        // The copy stands before the line that sets started, so the first record 14 is itself left
        // out while a later one would be kept. Record 67, which closes the file, is dropped, so a
        // page on which nothing was drawn gives an empty list.
        if (started && r.op != 67) out.push_back(r);
        if (r.op == 14 && !started) started = true;  // Metini's last record: line type 1
    }
    return out;
}

TEST_F(PrimitivesTest, TextFillsItsFieldWithTheCountOfCharacters) {
    const Page p = draw(172.0F, [] { Br_text(2, 10.0F, 20.0F, 16.0F, 2.0F, 10, "Wand Nord"); });
    ASSERT_EQ(p.texts.size(), 1u);
    const Txt& t = p.texts[0];
    // Nine characters in a field of ten: the text is padded with a blank to the count. Each
    // character then takes a tenth of the 16 mm, 1.6 mm, whatever the length of the text passed
    // in.
    EXPECT_EQ(t.text, "Wand Nord ");
    EXPECT_EQ(t.pen, 2);
    EXPECT_NEAR(t.x, 10.0, kMm);
    EXPECT_NEAR(t.y, 20.0, kMm);
    expect_field(t, 16.0, 2.0, 10, char_scale_);
    EXPECT_NEAR(char_scale_, 15.59055, 1e-4);
    // Character size, pen, move, text: nothing else.
    std::vector<int32_t> ops;
    for (const Rec& r : drawn(p)) ops.push_back(r.op);
    EXPECT_EQ(ops, (std::vector<int32_t>{9, 13, 4, 8}));
}

TEST_F(PrimitivesTest, EmptyFieldsAndBlankTextsWriteNoRecord) {
    struct Case {
        const char* what;
        float width;
        int32_t n;
        const char* text;
    };
    // Not even a pen or size record may remain in these cases. In "text beyond n only" the first
    // three characters of the text are blank, so the text has to be cut to n before it is tested
    // for blanks.
    const Case cases[] = {
        {"n 0", 16.0F, 0, "abc"},
        {"n negative", 16.0F, -3, "abc"},
        {"width 0", 0.0F, 10, "abc"},
        {"blank text", 16.0F, 10, "          "},
        {"text beyond n only", 16.0F, 3, "   abc"},
        {"empty text", 16.0F, 5, ""},
    };
    for (const Case& c : cases) {
        const Page p = draw(172.0F, [&] { Br_text(2, 10.0F, 20.0F, c.width, 2.0F, c.n, c.text); });
        EXPECT_TRUE(drawn(p).empty()) << c.what;
    }
}

TEST_F(PrimitivesTest, CountsAreCutTo160WithAThreeDigitCountLine) {
    // Longer than the limit on purpose, so that both the count and the text have to be cut from
    // 200 to 160, while the 160 mm field is then shared by 160 characters of 1 mm.
    const std::string long_text(200, 'x');
    const Page p = draw(172.0F, [&] { Br_text(2, 1.0F, 1.0F, 160.0F, 2.0F, 200, long_text); });
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(p.texts[0].n, 160);
    EXPECT_EQ(p.texts[0].text, std::string(160, 'x'));
    expect_field(p.texts[0], 160.0, 2.0, 160, char_scale_);
    const std::string bytes = testfiles::slurp(drive_.root() / "zeichnu.102");
    // The raw bytes are searched because the parsed page no longer shows the layout: record number
    // 8 right-aligned in two columns, then the count alone on its line, with its third digit not
    // cut off.
    EXPECT_NE(bytes.find("\r\n 8\r\n160\r\n"), std::string::npos);
}

TEST_F(PrimitivesTest, NumberWritersChooseTheirLayout) {
    struct Case {
        const char* writer;
        double value;
        const char* shown;  // nullptr: nothing drawn
    };
    // Every shown result is ten characters long, and the cases sit on both sides of what the fixed
    // layout holds. For Brreal 9999999.00 just fills the ten, while 100000000.00 would need twelve
    // and goes to the exponent form. Brreal7 and Brreal8 write into seven and eight characters and
    // leave the rest blank: 9999.00 fits seven, 12345.00 would need eight and becomes .12E+05.
    const Case cases[] = {
        {"Brreal", 0.004, nullptr},
        {"Brreal", -0.004, nullptr},
        {"Brreal", 12.5, "     12.50"},
        {"Brreal", -5.25, "     -5.25"},
        {"Brreal", 9999999.0, "9999999.00"},
        {"Brreal", 1.0e8, ".10000E+09"},
        {"Brreal", -1.0e8, "**********"},  // negative values keep the fixed layout
        {"Brreal3", 999999.5, "999999.500"},
        {"Brreal3", 1234567.0, ".12346E+07"},  // beyond (F10.3), below the threshold
        {"Brreal3", -1234567.0, "**********"},
        {"Brreal3", 0.25, "      .250"},
        {"Brreal7", 9999.0, "9999.00   "},
        {"Brreal7", 12345.0, ".12E+05   "},
        {"Brreal7", -123.456, "-123.46   "},
        {"Brreal8", 99999.0, "99999.00  "},
        {"Brreal8", 123456.0, ".123E+06  "},
        {"Brint", 0.0, nullptr},
        {"Brint", -5.0, "        -5"},
        {"Brint", 1234567890.0, "1234567890"},
    };
    for (const Case& c : cases) {
        const std::string w = c.writer;
        const Page p = draw(172.0F, [&] {
            const float x = 30.0F, y = 40.0F, v = static_cast<float>(c.value);
            if (w == "Brreal") Brreal(x, y, v);
            if (w == "Brreal3") Brreal3(x, y, v);
            if (w == "Brreal7") Brreal7(x, y, v);
            if (w == "Brreal8") Brreal8(x, y, v);
            // Brint gets its value from the double and not from v, since a float cannot hold
            // 1234567890 exactly and the last digits would change.
            if (w == "Brint") Brint(x, y, static_cast<int32_t>(c.value));
        });
        if (c.shown == nullptr) {
            EXPECT_TRUE(p.texts.empty()) << w << " " << c.value;
            EXPECT_TRUE(drawn(p).empty()) << w << " " << c.value;
            continue;
        }
        ASSERT_EQ(p.texts.size(), 1u) << w << " " << c.value;
        EXPECT_EQ(p.texts[0].text, c.shown) << w << " " << c.value;
        EXPECT_EQ(p.texts[0].pen, 3);
        EXPECT_NEAR(p.texts[0].x, 30.0, kMm);
        EXPECT_NEAR(p.texts[0].y, 40.0, kMm);
        expect_field(p.texts[0], 16.0, 2.0, 10, char_scale_);
    }
}

TEST_F(PrimitivesTest, MarksAreRelativeStrokesFromTheirPoint) {
    const float x = 50.0F, y = 60.0F;
    const Page sigma = draw(172.0F, [&] { Brsigma(x, y); });
    ASSERT_EQ(sigma.segs.size(), 4u);
    // With 172 mm spread over 240 plot units a millimetre is about 1.395 units, so a mark 1.5
    // units wide covers about 1.075 mm. The marks keep their size in plot units; dividing by s
    // brings them to the millimetres of the page.
    const double s = sigma.scale;
    // Plot units: 1.5 wide, 3 high; in millimetres divided by the scale.
    EXPECT_EQ(rules_at(sigma, x, y, x + 1.5 / s, y, 1), 1);
    EXPECT_EQ(rules_at(sigma, x, y, x + 0.8 / s, y + 1.5 / s, 1), 1);
    EXPECT_EQ(rules_at(sigma, x + 0.8 / s, y + 1.5 / s, x, y + 3.0 / s, 1), 1);
    EXPECT_EQ(rules_at(sigma, x, y + 3.0 / s, x + 1.5 / s, y + 3.0 / s, 1), 1);

    const Page root = draw(172.0F, [&] { Brwurzel(x, y, 5.0F); });
    ASSERT_EQ(root.segs.size(), 5u);
    // The bar runs from 3.5 to 8.5 units, so the third argument of Brwurzel is a length in plot
    // units, not in millimetres.
    EXPECT_EQ(rules_at(root, x + 3.5 / s, y + 4.0 / s, x + 8.5 / s, y + 4.0 / s, 1), 1);  // the bar
    ASSERT_EQ(root.texts.size(), 1u);
    EXPECT_EQ(root.texts[0].text, "3");
    // Unlike the strokes, the 3 is placed in page millimetres: its 2.5 is not divided by the
    // scale.
    EXPECT_NEAR(root.texts[0].y, y + 2.5, kMm);
    expect_field(root.texts[0], 1.0, 1.4, 1, char_scale_);

    const Page eta = draw(172.0F, [&] { Breta(x, y); });
    ASSERT_EQ(eta.arcs.size(), 2u);
    float u = 0, v = 0;
    // The arc records are compared in plot units, so the page point is converted first and the
    // offsets are added undivided. Mwtran takes no window as an argument and relies on the one the
    // last draw has set.
    Mwtran(x, y, u, v);
    const std::vector<double> first{30.0, u + 0.25, v + 1.0, 0.5, 0.5, 0.0, 3.14, 0.0};
    const std::vector<double> second{30.0, u + 1.5, v + 0.5, 1.0, 1.0, 1.0, 1.14, 0.0};
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_NEAR(eta.arcs[0].v[k], first[k], 1e-4) << k;
        EXPECT_NEAR(eta.arcs[1].v[k], second[k], 1e-4) << k;
    }
    ASSERT_EQ(eta.segs.size(), 2u);
    EXPECT_EQ(rules_at(eta, x + 0.6 / s, y, x + 0.6 / s, y + 1.0 / s, 1), 1);
    // This stroke ends two plot units below the point, so the mark needs free room under its base.
    EXPECT_EQ(rules_at(eta, x + 2.0 / s, y + 1.5 / s, x + 2.0 / s, y - 2.0 / s, 1), 1);

    const Page para = draw(172.0F, [&] { Brpara(4, x, y, 3.0F, 3.0F); });
    ASSERT_EQ(para.texts.size(), 2u);
    EXPECT_NEAR(para.texts[1].y, y + 1.0, kMm);
    EXPECT_EQ(para.texts[1].pen, 4);
}

// The last argument chooses one or the other: 0 draws the four sides, 1 just the two diagonals. A
// box with its cross therefore takes two calls from the same corner.
TEST_F(PrimitivesTest, TickBoxOrItsCrossOnly) {
    const Page box = draw(172.0F, [] { Klnkast(2.0F, 123.5F, 0); });
    EXPECT_EQ(box.segs.size(), 4u);
    EXPECT_TRUE(has_box(box, 2.0, 123.5, 5.0, 5.0, 1));
    const Page cross = draw(172.0F, [] { Klnkast(2.0F, 123.5F, 1); });
    ASSERT_EQ(cross.segs.size(), 2u);
    EXPECT_EQ(rules_at(cross, 2.0, 123.5, 7.0, 128.5, 1), 1);
    EXPECT_EQ(rules_at(cross, 7.0, 123.5, 2.0, 128.5, 1), 1);
}

TEST_F(PrimitivesTest, HeaderLinesOfThePosition) {
    for (int32_t i = 1; i <= 6; ++i) kalo.text_line(i) = Text<30>("Zeile " + std::to_string(i));
    for (int32_t a = 1; a <= 4; ++a) kalo.preparer(a) = Text<30>("Verfasser " + std::to_string(a));
    const Page head = draw(172.0F, [] { Txt_kopf(200.0F); });
    ASSERT_EQ(head.texts.size(), 5u);
    // The first two lines are joined into one text of 60 characters. Each keeps its full 30, so
    // "Zeile 2" begins at the 31st however short the first line is.
    EXPECT_EQ(head.texts[0].text.substr(0, 37), "Zeile 1                       Zeile 2");
    EXPECT_NEAR(head.texts[0].x, 69.0, kMm);
    EXPECT_NEAR(head.texts[0].y, 209.5, kMm);
    expect_field(head.texts[0], 106.0, 2.0, 60, char_scale_);
    const double places[4][2] = {{21.0, 205.0}, {117.0, 205.0}, {21.0, 200.5}, {117.0, 200.5}};
    for (int32_t k = 0; k < 4; ++k) {
        const auto at = texts_at(head, places[k][0], places[k][1]);
        ASSERT_EQ(at.size(), 1u) << k;
        EXPECT_EQ(at[0].text.substr(0, 7), "Zeile " + std::to_string(k + 3));
        expect_field(at[0], 54.0, 2.0, 30, char_scale_);
    }

    // The switch is read when Txtkopf2 runs, so it is set before each draw. The preparers filled
    // in above stay in place, which shows that the switch alone keeps the first page empty.
    kalo.word(KALO::kWordPrintFirst) = 0;
    const Page off = draw(172.0F, [] { Txtkopf2(100.0F); });
    EXPECT_TRUE(drawn(off).empty());
    kalo.word(KALO::kWordPrintFirst) = 1;
    const Page on = draw(172.0F, [] { Txtkopf2(100.0F); });
    ASSERT_EQ(on.texts.size(), 4u);
    // The first line stands 14.5 mm above the argument and the others follow 4.25 mm lower each:
    // 114.5, 110.25, 106, 101.75.
    const double ys[4] = {114.5, 110.25, 106.0, 101.75};
    for (int32_t a = 0; a < 4; ++a) {
        EXPECT_NEAR(on.texts[static_cast<std::size_t>(a)].y, ys[a], kMm);
        EXPECT_NEAR(on.texts[static_cast<std::size_t>(a)].x, 15.0, kMm);
        EXPECT_EQ(on.texts[static_cast<std::size_t>(a)].text.substr(0, 11), "Verfasser " + std::to_string(a + 1));
    }
}

TEST_F(PrimitivesTest, PageStartOpensTheFileSetsTheWindowAndListsThePage) {
    const Page p = draw(172.0F, [] {
        Mwline(1, 1, 0.0F, 0.0F, 172.0F, 256.0F);
    });
    ASSERT_EQ(p.segs.size(), 1u);
    EXPECT_NEAR(p.segs[0].x1, 0.0, kMm);
    EXPECT_NEAR(p.segs[0].y1, 0.0, kMm);
    EXPECT_NEAR(p.segs[0].x2, 172.0, kMm);
    EXPECT_NEAR(p.segs[0].y2, 256.0, kMm);
    // The plot area: 240 wide, widened by 30 rows downwards.
    ASSERT_GE(p.records.size(), 2u);
    EXPECT_EQ(p.records[0].op, 1);
    EXPECT_EQ(p.records[1].op, 2);
    // The area is 180 + 216 = 396 units high. A page of 256 mm needs about 357 of them at 172 mm
    // width and about 361 at 170 mm, so both windows fit.
    EXPECT_EQ(p.records[1].v, (std::vector<double>{0.0, 240.0, -216.0, 180.0}));
    EXPECT_EQ(p.records.back().op, 67);

    // Sheets 4 and 5: a window of 170 mm fills the same 240 plot units.
    const Page narrow = draw(170.0F, [] { Mwline(1, 1, 0.0F, 0.0F, 170.0F, 256.0F); });
    ASSERT_EQ(narrow.segs.size(), 1u);
    EXPECT_NEAR(narrow.segs[0].x2, 170.0, kMm);
    EXPECT_NEAR(narrow.segs[0].y2, 256.0, kMm);

    // The page's frame in the page grid, rows beyond the grid, goes into
    // the screen configuration as the plot package stores it.
    qwmeta.reset();
    int32_t status = 0;
    Lbconf(status, 25, 0);
    int32_t frame[4] = {};
    for (int32_t i = 0; i < 4; ++i) Bcget(6 + i, frame[i]);
    EXPECT_EQ(std::vector<int32_t>(frame, frame + 4), (std::vector<int32_t>{1, 55, 80, 1}));

    // The list is closed before it is read back, so that lines still held in a buffer reach the
    // file.
    close_unit(comdru.default_list_unit);
    const std::string page_records =
        "\\  27  15  1180 6 0 60 0\r\n\\  27   5  151 54 80 1 25 80\r\n\\  27  99   1 \r\n\\  24  60   1 \r\n";
    // The page records come before the name of the drawing file and are the same for 172 mm and
    // 170 mm: the width does not show in the list.
    EXPECT_EQ(testfiles::slurp(list_),
              page_records + "\\  25   3  11zeichnu.102\r\n" + page_records + "\\  25   3  11zeichnu.103\r\n");
}

TEST_F(PrimitivesTest, AFailedDrawingFileEndsTheRunWithoutAScreenDrawing) {
    // The hook takes the place of the opening of the drawing file: it returns a blank name and a
    // bad status, so the page start meets the failure without a real file error.
    set_pofnz_hook([](const int32_t&, Text<14>& name, const int32_t&, int32_t& unit, int32_t& status,
                      Text<80>& line, int32_t& length) {
        name = Text<14>();
        line = Text<80>();
        length = 0;
        unit = 11;
        status = iostat::bad_argument;
    });
    // Set to 0 beforehand, so that a switch to the screen during the failed start would show in
    // the check after it.
    metcom.screen = 0;
    int32_t code = 0;
    try {
        Kln_ini(172.0F, 256.0F);
        // Reached if Kln_ini returns normally. The exit is an exception here, which lets the test
        // look at the state the run leaves behind.
        ADD_FAILURE() << "the run went on";
    } catch (const ProgramExit& e) {
        code = e.code;
    }
    EXPECT_NE(code, 0);
    EXPECT_EQ(metcom.screen, 0) << "the plot went to the screen";
    EXPECT_EQ(omni_.count("Error_Message"), 1u);
    close_unit(comdru.default_list_unit);
    // The list stays empty: the run ends before the page records and the file name are written,
    // which a successful start does list.
    EXPECT_EQ(testfiles::slurp(list_), "");
}

}  // namespace
}  // namespace formsheet_test
