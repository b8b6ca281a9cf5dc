// The certificate fillers, each drawn into a drawing file and read back:
// the values at their points, the 0.005 rule, the marks of mean k-values,
// the fixed ground factor's text, the verdict crosses and the paging of the
// tables.
#include "programs/kalon2/kaloa_n.h"

#include <algorithm>

#include "formsheet/form_fixture.h"
#include "held_position.h"
#include "framework/files/pathtab.h"
#include "framework/project/handover.h"
#include "incl/compos.h"
#include "incl/kalo.h"
#include "platform/win/codepage.h"

namespace formsheet_test {
namespace {

// Draws certificate values into drawing files, reads the files back and checks which texts and
// crosses stand at which points. The values reach the filling routines on two ways, through a
// FormValues vector passed in and through the global KALO, while name and titles come from the
// hand-over file that SetUp writes. Fillers of a single sheet run inside draw(). The tables that
// may need several pages end their page themselves and run through own_page(); they return 1 while
// rows are left, and the test then calls them again for the next page.
class FillerTest : public FormTest {
protected:
    // The base SetUp has to run first. COMPOS is filled before handover_write, because the file
    // takes its name and titles from it; a test that changes COMPOS afterwards no longer changes
    // what the file holds.
    void SetUp() override {
        FormTest::SetUp();
        kalo.mask_file(2) = masks_;
        kalo.word(KALO::kWordNormalTemps) = 1;
        set_path_entry(2, "C:\\");
        set_path_entry(4, "C:\\");
        compos.reset();
        compos.number = 7;
        compos.name = Text<16>("WAND NORD");
        compos.title1 = Text<50>("Wohnhaus Berg");
        compos.title2 = Text<50>("Neubau 1995");
        testfiles::spit(drive_.root() / "arbi", "");
        ASSERT_EQ(handover_write(unit_handover, compos, 2), 0);
    }

    // A page the routine ends itself, read back.
    template <class F>
    Page own_page(F&& routine) {
        // The number is read before the page is begun, since it names the file this page will be
        // written to. The width 172 has to be the same for Kln_ini and read_page.
        const int32_t number = next_;
        Kln_ini(172.0F, 256.0F);
        routine();
        return read_page(testfiles::slurp(drive_.root() / ("zeichnu." + std::to_string(number))), 172.0);
    }

    // Sets what the tables read of a component and creates no layers; a test that needs the g or
    // the area of a window adds the layer value itself. The component count only grows, so
    // components may be added in any order.
    static void component(int32_t c, const char* name, float k, int32_t bits, int32_t sub_kind = 0) {
        kalo.word(KALO::kWordComponents) = std::max(kalo.word(KALO::kWordComponents), c);
        kalo.comp_name(c) = Text<23>(name);
        kalo.comp_value(c, KALO::kK) = k;
        kalo.type_bits(c) = bits;
        kalo.sub_kind(c) = static_cast<int16_t>(sub_kind);
    }
    // The class comes before f in the argument list, the other way round from the helper of the
    // same name in KaloaTest. Both have defaults, and a swapped pair would still compile.
    static void surface(int32_t i, int32_t c, int32_t type, int32_t orient, float area, const char* text,
                        int32_t cls = 1, float f = 1.0F) {
        kalo.word(KALO::kWordSurfaces) = std::max(kalo.word(KALO::kWordSurfaces), i);
        kalo.surf_word(i, KALO::kSurfComponent) = c;
        kalo.surf_word(i, KALO::kSurfType) = type;
        kalo.surf_word(i, KALO::kSurfClass) = cls;
        kalo.surf_word(i, KALO::kSurfOrient) = orient;
        kalo.surf_value(i, 1) = area;
        kalo.surf_value(i, 3) = f;
        kalo.surf_text(i) = Text<15>(text);
    }
};

// The texts drawn at the point, blanks at both ends cut.
std::vector<std::string> drawn_at(const Page& p, double x, double y) {
    // A text of nothing but blanks is kept as an empty string, so an empty result means that no
    // text at all was drawn at the point.
    std::vector<std::string> out;
    for (const Txt& t : texts_at(p, x, y)) {
        const std::size_t a = t.text.find_first_not_of(' ');
        out.push_back(a == std::string::npos ? "" : std::string(text_trim_right(t.text.substr(a))));
    }
    return out;
}
using Shown = std::vector<std::string>;

// Asks for exactly one stroke of pen 4 along either diagonal; a cross drawn twice fails just as
// half a cross does.
bool crossed(const Page& p, double x1, double y1, double x2, double y2) {
    return rules_at(p, x1, y1, x2, y2, 4) == 1 && rules_at(p, x1, y2, x2, y1, 4) == 1;
}

// The cross of a 5 mm tick box (pen 1) with its corner at (x, y).
bool ticked(const Page& p, double x, double y) {
    return rules_at(p, x, y, x + 5, y + 5, 1) == 1 && rules_at(p, x + 5, y, x, y + 5, 1) == 1;
}

// Row r of the slot table.
double slot_y(int32_t s) { return 208.625 - 5.25 * s; }

TEST_F(FillerTest, SlotTableShowsAmountsOfMeanKWithTheirMarkAndTheNote) {
    FormValues r;
    // Slot s keeps its area in value s, its k in s + 16 and its two amounts in s + 32 and s + 64.
    // Slot 1 has 20 * 0.45 = 9.00. The minus sign of k only marks the mean and is not printed:
    // .450 appears with the star beside it.
    r(1) = 20.0F, r(17) = -0.45F, r(33) = 9.0F, r(65) = 9.0F;   // a mean of different k
    r(5) = 10.0F, r(21) = 1.5F, r(37) = 15.0F, r(69) = 15.0F;
    r(12) = 0.004F, r(28) = 0.3F;                                 // an area too small to show
    r(81) = 30.0F, r(82) = 24.0F;
    const Page p = draw(170.0F, [&] { Kaloa_n(r); });
    EXPECT_EQ(drawn_at(p, 75, slot_y(1)), Shown{"20.00"});
    EXPECT_EQ(drawn_at(p, 94, slot_y(1)), Shown{".450"});
    EXPECT_EQ(drawn_at(p, 92.5, slot_y(1)), Shown{"*"});
    EXPECT_EQ(drawn_at(p, 113, slot_y(1)), Shown{"9.00"});
    EXPECT_EQ(drawn_at(p, 144, slot_y(1)), Shown{"9.00"});
    EXPECT_EQ(drawn_at(p, 94, slot_y(5)), Shown{"1.500"});
    EXPECT_TRUE(drawn_at(p, 92.5, slot_y(5)).empty());
    // The area 0.004 lies below 0.005 and would print as .00, so its place stays empty; the k of
    // the same slot is still drawn.
    EXPECT_TRUE(drawn_at(p, 75, slot_y(12)).empty());
    EXPECT_EQ(drawn_at(p, 94, slot_y(12)), Shown{".300"});
    EXPECT_EQ(drawn_at(p, 75, 119.25), Shown{"30.00"});
    EXPECT_EQ(drawn_at(p, 144, 119.25), Shown{"24.00"});
    // Value 82 appears twice in this column, at 119.25 and again at 110.5.
    EXPECT_EQ(drawn_at(p, 144, 110.5), Shown{"24.00"});
    const auto note = texts_at(p, 1, 110.625);
    ASSERT_EQ(note.size(), 1u);
    EXPECT_EQ(note[0].n, 50);
    EXPECT_EQ(text_trim_right(note[0].text), authored_masks().at(900).at(0));
    EXPECT_TRUE(missing().empty());

    // Only the sign of k changes. Mark and note both have to disappear, which shows that the note
    // depends on a marked slot and is not part of every sheet.
    r(17) = 0.45F;
    const Page plain = draw(170.0F, [&] { Kaloa_n(r); });
    EXPECT_TRUE(drawn_at(plain, 92.5, slot_y(1)).empty());
    EXPECT_TRUE(texts_at(plain, 1, 110.625).empty());
}

TEST_F(FillerTest, BalanceValuesAndTheVerdictCross) {
    FormValues r;
    // Every value equals its own index, so a text such as 92.00 tells which value landed at a
    // point, and a mix-up shows at once.
    for (int32_t v = 83; v <= 100; ++v) r(v) = static_cast<float>(v);
    r(91) = 0.0F;  // Q_I stands in value 90 or 91, the other is 0
    struct Case {
        const char* what;
        int32_t normal, simplified;
        float computed, permitted;
        bool normal_cross, low_cross;
    };
    // The cross needs a computed value strictly above the permitted one: 60 against 50 gives it,
    // 50 against 50 does not. With the simplified method the normal sheet stays uncrossed even at
    // 60.
    const Case cases[] = {
        {"normal, exceeded", 1, 0, 60.0F, 50.0F, true, false},
        {"normal, equal to the permitted value", 1, 0, 50.0F, 50.0F, false, false},
        {"normal, exceeded, simplified method", 1, 1, 60.0F, 50.0F, false, false},
        {"low, exceeded", 0, 0, 60.0F, 50.0F, false, true},
        {"low, equal to the permitted value", 0, 0, 50.0F, 50.0F, false, false},
    };
    for (const Case& c : cases) {
        kalo.word(KALO::kWordNormalTemps) = c.normal;
        kalo.word(KALO::kWordSimplified) = c.simplified;
        // Both pairs, 64 with 65 and 68 with 69, get the same numbers, so the cases hold whichever
        // pair a sheet reads; they do not tell the pairs apart.
        kalo.real(64) = kalo.real(68) = c.computed;
        kalo.real(65) = kalo.real(69) = c.permitted;
        const Page p = draw(170.0F, [&] { Kaloa_n(r); });
        // Both cross positions are checked in every case, so a cross that belongs to the other
        // sheet fails too.
        EXPECT_EQ(crossed(p, 142, 35.5, 170, 46), c.normal_cross) << c.what;
        EXPECT_EQ(crossed(p, 142, 93.25, 170, 103.75), c.low_cross) << c.what;
        if (c.normal == 1) {
            EXPECT_EQ(drawn_at(p, 144, 63.375), Shown{"83.00"}) << c.what;
            EXPECT_EQ(drawn_at(p, 144, 58.125), Shown{"84.00"}) << c.what;
            EXPECT_EQ(drawn_at(p, 113, 52.875), Shown{"90.00"}) << c.what;  // only the value that is not 0
            EXPECT_EQ(drawn_at(p, 144, 52.875), Shown{"89.00"}) << c.what;
            EXPECT_EQ(drawn_at(p, 50, 47.625), Shown{"92.00"}) << c.what;
            EXPECT_EQ(drawn_at(p, 36, 42.375), Shown{"99.00"}) << c.what;
            EXPECT_EQ(drawn_at(p, 88, 42.375), Shown{"100.00"}) << c.what;
        } else {
            // The low-temperature sheet has its own places for values 99 and 100, and the place of
            // value 83 on the normal sheet must stay empty.
            EXPECT_EQ(drawn_at(p, 119, 100.125), Shown{"99.00"}) << c.what;
            EXPECT_EQ(drawn_at(p, 119, 94.875), Shown{"100.00"}) << c.what;
            EXPECT_TRUE(drawn_at(p, 144, 63.375).empty()) << c.what;
        }
    }
}

TEST_F(FillerTest, GroundFactorOutsideItsFormulaShowsTheFixedValuesText) {
    kalo.word(KALO::kWordNormalTemps) = 0;
    const auto masks = authored_masks();
    const std::vector<std::string>& m209 = masks.at(209);
    struct Case {
        const char* what;
        float area, factor;
        int32_t line;  // of mask 209; 0 none; -1 no ground values at all
    };
    // The factors at 100 and 500 m² are 2.33 divided by the cube root of the area: 2.33 / 4.642 =
    // 0.502 and 2.33 / 7.937 = 0.294. At 64 m² that would be 0.583 and at 9000 m² 0.112, but the
    // table has the fixed 0.5 and 0.12 there, and these need the explaining text. The limit of 100
    // m² itself still belongs to the formula.
    const Case cases[] = {
        {"64 m²", 64.0F, 0.5F, 1},
        {"exactly 100 m²: the formula", 100.0F, 0.502F, 0},
        {"500 m²", 500.0F, 0.294F, 0},
        {"9000 m²", 9000.0F, 0.12F, 2},
        {"no ground area", 0.0F, 0.5F, -1},
        {"two ground surfaces: negative factor", 64.0F, -0.5F, -1},
    };
    for (const Case& c : cases) {
        FormValues r;
        // Ground area and factor are values 12 and 60 of the vector, 48 apart. A negative factor
        // stands for several ground surfaces, which suppresses the ground values altogether.
        r(90) = 2.33F, r(12) = c.area, r(60) = c.factor;
        const Page p = draw(170.0F, [&] { Kaloa_n(r); });
        const auto text = texts_at(p, 90, 75);
        if (c.line < 0) {
            EXPECT_TRUE(drawn_at(p, 25, 75).empty()) << c.what;
            EXPECT_TRUE(drawn_at(p, 68, 75).empty()) << c.what;
            EXPECT_TRUE(text.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(drawn_at(p, 25, 75), Shown{"2.33"}) << c.what;
        // Only the presence of one text is checked at these two points, not what it says.
        EXPECT_EQ(drawn_at(p, 47, 75).size(), 1u) << c.what;
        EXPECT_EQ(drawn_at(p, 68, 75).size(), 1u) << c.what;
        if (c.line == 0) {
            EXPECT_TRUE(text.empty()) << c.what;
            EXPECT_TRUE(texts_at(p, 118, 74).empty()) << c.what;
            continue;
        }
        ASSERT_EQ(text.size(), 1u) << c.what;
        EXPECT_EQ(text[0].n, 43);
        EXPECT_EQ(text_trim_right(text[0].text), m209.at(static_cast<std::size_t>(c.line - 1))) << c.what;
        for (double x : {118.0, 139.0}) EXPECT_EQ(drawn_at(p, x, 74), Shown{m209.at(2).substr(0, 1)}) << c.what;
        EXPECT_EQ(drawn_at(p, 131, 76), Shown{m209.at(3).substr(0, 1)}) << c.what;
        // The marks fall on blanks of the text, right after the letters they
        // belong to.
        const double pitch = 60.2 / 43;
        for (double x : {118.0, 131.0, 139.0}) {
            // 43 characters over 60.2 give a pitch of 1.4, so the marks fall on character 20 for
            // 118, 29 for 131 and 35 for 139, counted from 0. The added 0.01 keeps a quotient just
            // under a whole number from being cut to the character before.
            const auto at = static_cast<std::size_t>((x - 90.0) / pitch + 0.01);
            EXPECT_EQ(text[0].text.at(at), ' ') << c.what << " at " << x;
            EXPECT_NE(text[0].text.at(at - 1), ' ') << c.what << " at " << x;
        }
    }
    EXPECT_TRUE(missing().empty());
}

TEST_F(FillerTest, NameAndTitlesComeFromTheHandOverFileNotThePositionState) {
    // SetUp has already written the hand-over file, so the position state now differs from it. A
    // filler that read COMPOS would draw ANDERE and no building title.
    compos.name = Text<16>("ANDERE");
    compos.title1 = Text<50>("");
    // Copied after the change: the filler must leave the altered state as it is and not put the
    // names from the file into it.
    const COMPOS before = compos;
    const Page p = draw(170.0F, [] { Kaloa_n(FormValues{}); });
    EXPECT_EQ(drawn_at(p, 20, 243), Shown{"WAND NORD"});
    EXPECT_EQ(drawn_at(p, 75, 243), Shown{"Wohnhaus Berg"});
    EXPECT_EQ(drawn_at(p, 75, 239), Shown{"Neubau 1995"});
    EXPECT_EQ(compos.name, before.name);
    EXPECT_EQ(compos.title1, before.title1);
}

// In the middle of a run that holds its position's lock, the names come
// from the hand-over file without a second take-over: no lock asked for or
// changed, the counter and the rest of the position state as the listing
// left them.
TEST_F(FillerTest, TheHandOverIsReadWithoutTakingThePositionOverAgain) {
    const kalon2_test::HeldPosition held(drive_.root(), 4);
    // The lock has to be in place before drawing; otherwise the check at the end could not show
    // that the filler left it alone.
    ASSERT_EQ(held.lock_files(), 1u);
    const Page p = draw(170.0F, [] { Kaloa_n(FormValues{}); });
    EXPECT_EQ(drawn_at(p, 20, 243), Shown{"WAND NORD"});
    held.expect_as_taken("Kaloa_n");
}

TEST_F(FillerTest, SheetOneValuesFollowTheEvaluationBitsAndTheWindowMethod) {
    FormValues r;
    // The KALO numbers equal their index, so 62.00 on the sheet means real 62. Values 93, 94 and
    // 95 fit together as area, volume and ratio: 500 / 1000 = 0.5.
    r(93) = 500.0F, r(94) = 1000.0F, r(95) = 0.5F, r(92) = 12345.0F, r(83) = 900.0F, r(84) = 450.0F;
    r(91) = 7.0F, r(89) = 33.0F;
    kalo.real(61) = 61.0F, kalo.real(62) = 62.0F, kalo.real(64) = 64.0F, kalo.real(65) = 65.0F;
    kalo.real(56) = 56.0F, kalo.real(57) = 57.0F;
    // Bit 0x4 fills the upper pair of places with reals 62 and 61, bit 0x2 the lower pair with 65
    // and 64. The pair not chosen must stay empty, and all four combinations with the window
    // method are drawn.
    for (int32_t bits : {0x4, 0x2}) {
        for (int32_t method : {0, 1}) {
            kalo.word(KALO::kWordEvaluation) = bits;
            kalo.word(KALO::kWordWindowMethod) = method;
            const Page p = draw(172.0F, [&] { Kln_n3(r); });
            const std::string what = "bits " + std::to_string(bits) + " method " + std::to_string(method);
            EXPECT_EQ(drawn_at(p, 11, 179.5), Shown{"500.00"}) << what;
            EXPECT_EQ(drawn_at(p, 70, 179.5), bits == 0x4 ? Shown{"62.00"} : Shown{}) << what;
            EXPECT_EQ(drawn_at(p, 126, 179.5), bits == 0x4 ? Shown{"61.00"} : Shown{}) << what;
            EXPECT_EQ(drawn_at(p, 11, 171.5), Shown{"1000.00"}) << what;
            const auto av = texts_at(p, 22, 163);
            ASSERT_EQ(av.size(), 1u) << what;
            // Read uncut through texts_at, because drawn_at would remove the leading blanks that
            // show the width of the field.
            EXPECT_EQ(av[0].text.substr(0, 7), "    .50") << what;  // seven columns
            EXPECT_EQ(drawn_at(p, 70, 163), bits == 0x2 ? Shown{"65.00"} : Shown{}) << what;
            EXPECT_EQ(drawn_at(p, 126, 163), bits == 0x2 ? Shown{"64.00"} : Shown{}) << what;
            EXPECT_EQ(drawn_at(p, 75, 48.5), Shown{"12345.00"}) << what;
            EXPECT_EQ(drawn_at(p, 30, 30), Shown{"1000.00"}) << what;
            EXPECT_EQ(drawn_at(p, 30, 15.5), Shown{"500.00"}) << what;
            EXPECT_EQ(drawn_at(p, 120, 30), Shown{"7.00"}) << what;
            // The two boxes exclude each other: method 1 ticks the right one; method 0 ticks the
            // left one and also shows value 89.
            EXPECT_EQ(ticked(p, 138, 14), method == 1) << what;
            EXPECT_EQ(ticked(p, 93, 14), method == 0) << what;
            EXPECT_EQ(drawn_at(p, 106, 15.5), method == 0 ? Shown{"33.00"} : Shown{}) << what;
            EXPECT_EQ(drawn_at(p, 61, 1.5), Shown{"56.00"}) << what;
            EXPECT_EQ(drawn_at(p, 146, 1.5), Shown{"57.00"}) << what;
        }
    }
}

// Row r of the surface table of sheet 1, page 2.
double n4_y(int32_t r) { return 220.3125 - 4.625 * r; }

TEST_F(FillerTest, SurfaceTablePagesByRowGroupAndNumbersOnAcrossPages) {
    component(1, "WAND", 0.5F, KALO::type_bit(1));
    component(2, "FENSTER", 1.6F, KALO::type_bit(KALO::kTypeTransparent));
    kalo.layer_value(2, 1, KALO::kLvWindowG) = 0.6F;
    kalo.layer_count(2) = 1;
    // Five walls, three windows facing direction 2 and one roof. The wall group has four rows and
    // this window group two, so the last wall and the last window spill over. Those two get a
    // class other than 1, which later brings their row numbers into the note.
    for (int32_t i = 1; i <= 5; ++i) surface(i, 1, 1, 1, 10.0F * static_cast<float>(i), "WAND", i == 5 ? 2 : 1, 1.0F);
    for (int32_t i = 6; i <= 8; ++i) surface(i, 2, 5, 2, 2.5F, "OST", i == 8 ? 3 : 1, 0.9F);
    surface(9, 1, 3, 1, 7.0F, "DACH", 2, 0.8F);
    kalo.word(KALO::kWordVentSystem) = 1;
    kalo.real(29) = 0.75F;
    kalo.word(KALO::kWordOption6) = 1;

    // Kln_n4 updates both variables: page counts the pages drawn and running the rows filled so
    // far. They must go back into the next call unchanged, or the second page would repeat the
    // first.
    int32_t page = 0, running = 0;
    int32_t further = -1;
    const Page first = own_page([&] { further = Kln_n4(page, running); });
    EXPECT_EQ(further, 1);
    EXPECT_EQ(page, 1);
    // Four walls, two windows and the roof make 7 rows on the first page; the remaining wall and
    // window bring the count to 9 on the second.
    EXPECT_EQ(running, 7);
    for (int32_t r = 1; r <= 4; ++r) {
        EXPECT_EQ(drawn_at(first, 80, n4_y(r)), Shown{"WAND"}) << r;
        EXPECT_EQ(drawn_at(first, 109, n4_y(r)), Shown{std::to_string(10 * r) + ".00"}) << r;
        EXPECT_EQ(drawn_at(first, 122, n4_y(r)), Shown{".500"}) << r;
        EXPECT_TRUE(drawn_at(first, 138, n4_y(r)).empty()) << r;  // g of windows only
        EXPECT_EQ(drawn_at(first, 153, n4_y(r)), Shown{"1.00"}) << r;
    }
    EXPECT_EQ(drawn_at(first, 80, n4_y(5)), Shown{"DACH"});
    EXPECT_TRUE(drawn_at(first, 153, n4_y(5)).empty());  // f of walls and windows only
    for (int32_t r : {19, 20}) {
        EXPECT_EQ(drawn_at(first, 80, n4_y(r)), Shown{"OST"}) << r;
        EXPECT_EQ(drawn_at(first, 138, n4_y(r)), Shown{".60"}) << r;
        EXPECT_EQ(drawn_at(first, 153, n4_y(r)), Shown{".90"}) << r;
    }
    // Windows of direction 2 begin at row 19. Row 17 belongs to another group and stays empty even
    // though a window is left over for the next page.
    EXPECT_TRUE(drawn_at(first, 80, n4_y(17)).empty());
    EXPECT_TRUE(ticked(first, 88, 88.5));
    EXPECT_EQ(drawn_at(first, 135, 79.5), Shown{".75"});
    EXPECT_TRUE(ticked(first, 3, 70));
    EXPECT_FALSE(ticked(first, 88, 70));
    EXPECT_TRUE(texts_at(first, 1, 104).empty());  // the roof's class carries no note
    EXPECT_EQ(first.count(67), 1);

    const Page second = own_page([&] { further = Kln_n4(page, running); });
    EXPECT_EQ(further, 0);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(running, 9);
    // The fifth wall, with its area of 50, moves to row 1 of the new page, for each group starts
    // again at its own first row.
    EXPECT_EQ(drawn_at(second, 109, n4_y(1)), Shown{"50.00"});
    EXPECT_TRUE(drawn_at(second, 80, n4_y(2)).empty());
    EXPECT_EQ(drawn_at(second, 80, n4_y(19)), Shown{"OST"});
    // The roof fitted on the first page and must not be drawn again.
    EXPECT_TRUE(drawn_at(second, 80, n4_y(5)).empty());
    // Wall 5 is row 8, window 8 row 9 of the running count: both noted.
    EXPECT_EQ(drawn_at(second, 1, 104), Shown{"8,"});
    // "8," takes two characters of 1.5 each, so the next number starts at 1 + 3 = 4.
    EXPECT_EQ(drawn_at(second, 1 + 1.5 * 2, 104), Shown{"9,"});
}

TEST_F(FillerTest, ComponentTablePagesByGroup) {
    // Bit 0x4 puts the five walls into a group of four rows, bit 0x40 with sub-kind 42 puts the
    // window into rows 16 to 18, and bit 0x1 belongs to no group of this table.
    for (int32_t c = 1; c <= 5; ++c) component(c, ("WAND " + std::to_string(c)).c_str(), 0.4F, 0x4);
    component(6, "FENSTER", 1.4F, 0x40, 42);
    kalo.layer_value(6, 1, KALO::kLvWindowArea) = 3.5F;
    component(7, "SONSTIGES", 1.0F, 0x1);  // in no group
    kalo.real(76) = 0.512F;
    int32_t further = -1;
    // Kln_n5 takes the number of pages already drawn, 0 for the first, and works out from it which
    // rows of a group come next; unlike Kln_n4 it keeps no running count.
    const Page first = own_page([&] { further = Kln_n5(0); });
    EXPECT_EQ(further, 1);
    for (int32_t r = 1; r <= 4; ++r) {
        const double y = 172.7 - 4.5 * r;
        EXPECT_EQ(drawn_at(first, 82, y), Shown{"WAND " + std::to_string(r)}) << r;
        EXPECT_EQ(drawn_at(first, 150, y), Shown{".400"}) << r;
    }
    // The lower block counts its rows from 12, so row 16 lies at 96.2 - 18 = 78.2.
    const double window_row = 96.2 - 4.5 * (16 - 12);  // rows 16-18: sub-kind 42
    EXPECT_EQ(drawn_at(first, 103, window_row), Shown{"3.50"});
    EXPECT_EQ(drawn_at(first, 150, window_row), Shown{"1.400"});
    EXPECT_EQ(drawn_at(first, 150, 35), Shown{".512"});
    // Searches the whole page, since a component in no group has no place of its own where its
    // absence could be checked.
    EXPECT_EQ(first.texts.end(), std::find_if(first.texts.begin(), first.texts.end(), [](const Txt& t) {
                  return t.text.find("SONSTIGES") != std::string::npos;
              }));
    const Page second = own_page([&] { further = Kln_n5(1); });
    EXPECT_EQ(further, 0);
    EXPECT_EQ(drawn_at(second, 82, 172.7 - 4.5), Shown{"WAND 5"});
    // The single window was finished on page one, so its row stays empty here while the walls go
    // on.
    EXPECT_TRUE(drawn_at(second, 103, window_row).empty());
}

TEST_F(FillerTest, LowTemperatureSurfaceTableShowsFOnlyForItsGroups) {
    kalo.word(KALO::kWordNormalTemps) = 0;
    component(1, "WAND", 0.5F, KALO::type_bit(1));
    surface(1, 1, 1, 1, 10.0F, "WAND", 1, 1.0F);
    surface(2, 1, 3, 1, 20.0F, "DACH", 1, 0.8F);
    surface(3, 1, 2, 1, 30.0F, "BODEN", 1, 0.5F);
    // The areas 4 to 8 identify the five windows: 4.00 to 7.00 fill rows 17 to 20 of the first
    // page and 8.00 moves to the second.
    for (int32_t i = 4; i <= 8; ++i) surface(i, 1, 5, 3, 1.0F * static_cast<float>(i), "FENSTER", 1, 1.0F);
    int32_t further = -1;
    const Page first = own_page([&] { further = Kln_n8(0); });
    EXPECT_EQ(further, 1);
    const auto y = [](int32_t r) { return 213.2 - 4.5 * r; };
    EXPECT_EQ(drawn_at(first, 75, y(1)), Shown{"10.00"});
    EXPECT_EQ(drawn_at(first, 105, y(1)), Shown{".500"});
    // All the surfaces carry an f, but the table shows it for types 1 and 2 only; the rows of
    // types 3 and 5 leave the column empty.
    EXPECT_EQ(drawn_at(first, 140, y(1)), Shown{"1.00"});
    EXPECT_EQ(drawn_at(first, 75, y(5)), Shown{"20.00"});
    EXPECT_TRUE(drawn_at(first, 140, y(5)).empty());
    EXPECT_EQ(drawn_at(first, 140, y(9)), Shown{".50"});
    EXPECT_EQ(drawn_at(first, 75, y(17)), Shown{"4.00"});
    EXPECT_TRUE(drawn_at(first, 140, y(17)).empty());
    EXPECT_EQ(drawn_at(first, 75, y(20)), Shown{"7.00"});
    EXPECT_EQ(first.count(67), 1);
    const Page second = own_page([&] { further = Kln_n8(1); });
    EXPECT_EQ(further, 0);
    EXPECT_EQ(drawn_at(second, 75, y(17)), Shown{"8.00"});
    EXPECT_TRUE(drawn_at(second, 75, y(1)).empty());
}

TEST_F(FillerTest, SimplifiedAndLowTemperatureSheets) {
    // Kln_n7 takes no vector and reads area and volume from KALO; the ratio .50 is 500 / 1000.
    kalo.real(80) = 500.0F, kalo.real(81) = 1000.0F;
    const Page a = draw(172.0F, [] { Kln_n7(); });
    EXPECT_EQ(drawn_at(a, 6, 209), Shown{"500.00"});
    EXPECT_EQ(drawn_at(a, 6, 200.5), Shown{"1000.00"});
    EXPECT_EQ(drawn_at(a, 28, 194.5), Shown{".50"});
    EXPECT_EQ(drawn_at(a, 105, 213.5), Shown{"22.48"});
    EXPECT_EQ(drawn_at(a, 105, 194.5), Shown{"70.25"});
    // With volume 0 there is no ratio to divide out, and a single text is left on the sheet.
    kalo.real(81) = 0.0F;  // without a volume: nothing that needs it
    const Page none = draw(172.0F, [] { Kln_n7(); });
    EXPECT_EQ(none.texts.size(), 1u);

    FormValues r;
    // Kln_n7a takes its numbers from the vector. Real 81 is still 0 from the step before, so the
    // 800.00 below can only come from value 94.
    r(93) = 400.0F, r(94) = 800.0F, r(83) = 1234.5F, r(95) = 0.5F, r(100) = 1.2F, r(99) = 0.9F;
    kalo.text_line(1) = Text<30>("Halle");
    const Page b = draw(172.0F, [&] { Kln_n7a(r); });
    EXPECT_EQ(drawn_at(b, 125, 192.5), Shown{"400.00"});
    EXPECT_EQ(drawn_at(b, 125, 184), Shown{"800.00"});
    EXPECT_EQ(drawn_at(b, 125, 175.5), Shown{"1234.50"});
    EXPECT_EQ(drawn_at(b, -3, 151.5), Shown{".50"});
    EXPECT_EQ(drawn_at(b, 40, 151.5), Shown{"1.20"});
    EXPECT_EQ(drawn_at(b, 115, 151.5), Shown{".90"});
    EXPECT_EQ(drawn_at(b, 69, 223.5), Shown{"Halle"});  // the description lines at 214
}

}  // namespace
}  // namespace formsheet_test

namespace formsheet_test {
namespace {

// Sheets 4 and 5 with their values drawn over the blank form, kept in
// build/pictures/fillers for the eye.
TEST_F(FillerTest, FilledSheetsOverTheirBlankForms) {
    FormValues r;
    // Fills the 16 slots with plausible numbers. Slot 3 has a negative k, so the picture also
    // shows the mark of a mean and its note.
    for (int32_t s = 1; s <= 16; ++s) {
        r(s) = 12.5F * static_cast<float>(s), r(s + 16) = s == 3 ? -0.456F : 0.35F;
        r(s + 32) = r(s) * 0.35F, r(s + 64) = r(s + 32);
    }
    for (int32_t v = 81; v <= 100; ++v) r(v) = 1000.0F + static_cast<float>(v);
    // These have to follow the loops, which fill values 12, 90 and 91 as well. An area of 64 with
    // factor 0.5 brings the fixed-value text onto the low-temperature sheet, and value 91 at 0
    // leaves value 90 to be shown.
    r(91) = 0.0F, r(12) = 64.0F, r(60) = 0.5F, r(90) = 2.33F;
    // Computed 2 against permitted 1 in both pairs, so either sheet gets its cross.
    kalo.real(64) = kalo.real(68) = 2.0F, kalo.real(65) = kalo.real(69) = 1.0F;
    const fs::path out = kBuild / "pictures" / "fillers";
    fs::create_directories(out);
    for (int32_t normal : {1, 0}) {
        kalo.word(KALO::kWordNormalTemps) = normal;
        // Read before draw(), as in own_page(), because it names the file that is copied out
        // below.
        const int32_t number = next_;
        // Form and values go into the same drawing, the blank form first, so the picture shows
        // whether the values sit inside their fields.
        const Page p = draw(170.0F, [&] {
            Kaloa_f(normal, masks_);
            Kaloa_n(r);
        });
        EXPECT_TRUE(crossed(p, 142, normal == 1 ? 35.5 : 93.25, 170, normal == 1 ? 46 : 103.75));
        // The drawing lies on the test's scratch drive, so it is copied to the build folder to be
        // looked at later; an earlier picture is overwritten, which lets the test run again.
        fs::copy_file(drive_.root() / ("zeichnu." + std::to_string(number)),
                      out / (normal == 1 ? "blatt4.met" : "blatt5.met"), fs::copy_options::overwrite_existing);
    }
    EXPECT_TRUE(missing().empty());
}

}  // namespace
}  // namespace formsheet_test
