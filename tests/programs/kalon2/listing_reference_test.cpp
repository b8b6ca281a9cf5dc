// The result listing and the form-sheet blocks of a balance position byte
// for byte against listing_reference.py, which renders both from the
// installed print mask file and a dump of the values they read, with a
// formatter of its own, and computes the form value record itself from the
// surface table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "kaloa_fixture.h"
#include "incl/klntau.h"
#include "programs/thermal/klnb.h"
#include "programs/kalon2/kalo2.h"
#include "programs/kalon2/kaloa_cond.h"
#include "support/compare.h"

namespace kaloa_test {
namespace {

const fs::path kReference = fs::path(SKD_FIXTURES) / ".." / "programs" / "kalon2" / "listing_reference.py";

std::string hex(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", static_cast<double>(v));
    return buf;
}
std::string hex_text(std::string_view t) {
    std::string out;
    char buf[3];
    for (unsigned char ch : t) {
        std::snprintf(buf, sizeof buf, "%02x", ch);
        out += buf;
    }
    return out;
}

std::string hex(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

// The calculation of component c as the listing runs it, and what it leaves
// in KLNTAU, under "tau C KEY".
void calculation_values(int32_t c, const std::function<void(const std::string&, const std::string&)>& put) {
    condensation_calculation(c);
    const std::string p = "tau " + std::to_string(c) + " ";
    const KLNTAU& k = klntau;
    put(p + "FALL", std::string(1, k.FALL));
    for (const auto& [name, v] : {std::pair<const char*, int32_t>{"IZUST", k.IZUST}, {"IANF", k.IANF}, {"IEND", k.IEND},
                                  {"IRICH", k.IRICH}, {"NSCH", k.NSCH}, {"KEINNR", k.KEINNR ? 1 : 0}})
        put(p + name, std::to_string(v));
    for (const auto& [name, v] : {std::pair<const char*, float>{"WT1", k.WT1}, {"WT2", k.WT2}, {"WZUL1", k.WZUL1},
                                  {"WZUL2", k.WZUL2}, {"WVER", k.WVER}, {"SDZUS", k.SDZUS}})
        put(p + name, hex(v));
    put(p + "XA", hex(k.XA));
    put(p + "XB", hex(k.XB));
    for (int32_t j = 1; j <= KLNTAU::kInterfaces; ++j) put(p + "SDX " + std::to_string(j), hex(k.SDX(j)));
}

// The values the listing and the form blocks read, one "key value" a line.
std::string values_of_position() {
    std::string out;
    const auto put = [&](const std::string& k, const std::string& v) { out += k + " " + v + "\n"; };
    put("plan", std::to_string(compos.number));
    put("counter", std::to_string(compos.ints[0]));
    for (int32_t c = 1; c <= kalo.word(1); ++c) {
        if ((kalo.cond_flags(c) & KALO::kCondResults) != 0) calculation_values(c, put);
        const std::string p = " " + std::to_string(c);
        put("layers" + p, std::to_string(kalo.layer_count(c)));
        put("rsi" + p, hex(kalo.comp_value(c, KALO::kRsi)));
        for (int32_t j = 1; j <= 8; ++j) put("clim" + p + " " + std::to_string(j), std::to_string(kalo.climate(c, j)));
        for (int32_t j = 1; j <= 2; ++j) put("hours" + p + " " + std::to_string(j), std::to_string(kalo.period_hours(c, j)));
        for (int32_t l = 1; l <= KALO::kLayers; ++l) {
            const std::string q = p + " " + std::to_string(l);
            put("d" + q, hex(kalo.layer_value(c, l, KALO::kLvThickness)));
            put("mu1" + q, hex(kalo.vapour(c, l, 1)));
            put("mu2" + q, hex(kalo.vapour(c, l, 2)));
            put("ltext" + q, hex_text(kalo.layer_text(c, l).view()));
        }
    }
    for (int32_t k = 1; k <= KALO::kWords; ++k) put("word " + std::to_string(k), std::to_string(kalo.word(k)));
    for (int32_t k = 1; k <= KALO::kReals; ++k) put("real " + std::to_string(k), hex(kalo.real(k)));
    for (int32_t c = 1; c <= kalo.word(1); ++c) {
        const std::string p = " " + std::to_string(c);
        put("name" + p, hex_text(kalo.comp_name(c).view()));
        put("kind" + p, std::to_string(kalo.kind_flags(c)));
        put("types" + p, std::to_string(kalo.type_bits(c)));
        put("k" + p, hex(kalo.comp_value(c, KALO::kK)));
        put("z" + p, hex(kalo.comp_value(c, KALO::kRField)));
        put("cond" + p, std::to_string(kalo.cond_flags(c)));
        put("sub" + p, std::to_string(kalo.sub_kind(c)));
        for (int32_t v = 1; v <= 4; ++v) put("lv" + p + " " + std::to_string(v), hex(kalo.layer_value(c, 1, v)));
    }
    for (int32_t i = 1; i <= kalo.word(10); ++i) {
        const std::string p = " " + std::to_string(i);
        for (int32_t w = 1; w <= 6; ++w) put("sw" + p + " " + std::to_string(w), std::to_string(kalo.surf_word(i, w)));
        for (int32_t v = 1; v <= 3; ++v) put("sv" + p + " " + std::to_string(v), hex(kalo.surf_value(i, v)));
        put("stext" + p, hex_text(kalo.surf_text(i).view()));
    }
    for (int32_t f = 1; f <= std::clamp(kalo.word(37), 0, KALO::kFacades); ++f) {
        const std::string p = " " + std::to_string(f);
        for (int32_t k = 1; k <= 4; ++k) put("fi" + p + " " + std::to_string(k), std::to_string(kalo.facade_int(f, k)));
        for (int32_t k = 1; k <= 3; ++k) put("fv" + p + " " + std::to_string(k), hex(kalo.facade_value(f, k)));
    }
    for (int32_t l = 1; l <= 6; ++l) put("desc " + std::to_string(l), hex_text(kalo.text_line(l).view()));
    for (int32_t l = 1; l <= 4; ++l) put("prep " + std::to_string(l), hex_text(kalo.preparer(l).view()));
    put("position", hex_text(compos.name.view()));
    // The project folder that the editor-call file of the fixture names.
    put("folder", "Haus_Berg");
    return out;
}

class ListingReference : public KaloaTest {
protected:
    // The form-sheet data file whole: its first line as the run writes it.
    void begin_form(int32_t unit) override { ASSERT_EQ(write_form_sheet_head(unit), 0); }

    // A building of normal internal temperatures with the equivalent
    // window k: walls of 12345 m² and 9999 m², a south facade that is
    // mostly window (u below 1), and eleven east windows in one list.
    void balance_position() {
        kalo.word(KALO::kWordWindowMethod) = 1;
        kalo.word(KALO::kWordEvaluation) = 0x6;
        kalo.word(KALO::kWordStatus) = KALO::kStatusVolume | KALO::kStatusEnvelope;
        kalo.text_line(1) = Text<30>("Wohnhaus am Berg");
        kalo.preparer(1) = Text<30>("Ing.-Buero Beispiel");
        opaque(1, "AUSSENWAND", 0.35f);
        window(2, "FENSTER SUED", 1.4f, 0.6f, 2.0f, 0.7f);
        for (int32_t c = 3; c <= 13; ++c) window(c, "FENSTER OST " + std::to_string(c), 1.6f, 0.65f, 1.0f, 1.0f);
        surface(1, 1, 1, 1, 12345.0f, "WAND NORD");
        surface(2, 1, 1, 2, 9999.0f, "WAND OST");
        surface(3, 1, 1, 4, 2.0f, "WAND SUED");
        surface(4, 2, 5, 4, 10.0f, "FENSTER SUED", 1.0f, 2);
        for (int32_t c = 3; c <= 13; ++c) surface(c + 2, c, 5, 2, 1.5f, "FENSTER OST", 1.0f);
        float a = 0.0f;
        for (int32_t i = 1; i <= kalo.word(10); ++i) a += kalo.surf_value(i, 1);
        kalo.real(52) = a;
        kalo.real(54) = 60000.0f;
        kalo.real(56) = 19200.0f;
        reload();
        Klnb();
        // Q'_H at its permitted value.
        kalo.real(62) = kalo.real(61);
    }

    void expect_as_reference() {
        // The values as the listing finds them: its drawing files are
        // numbered on from the counter as it stands before.
        testfiles::spit(drive_.root() / "values", values_of_position());
        const Output out = run();
        ASSERT_EQ(out.status, 0);
        const std::string listing = testfiles::slurp(drive_.root() / "liste");
        ASSERT_TRUE(testfiles::run_python({kReference.string(), kMaskFile.string(), (drive_.root() / "values").string(),
                                           (drive_.root() / "expected_listing").string(),
                                           (drive_.root() / "expected_form").string()}))
            << kReference;
        testfiles::expect_same_listing(listing, testfiles::slurp(drive_.root() / "expected_listing"));
        testfiles::expect_same_listing(out.form, testfiles::slurp(drive_.root() / "expected_form"));
        EXPECT_EQ(missing_masks_, 0);
    }
};

TEST_F(ListingReference, BalancePosition) {
    balance_position();
    expect_as_reference();
}

TEST_F(ListingReference, BalancePositionWithTheSolarGainsMethod) {
    balance_position();
    kalo.word(KALO::kWordWindowMethod) = 0;
    kalo.word(KALO::kWordEvaluation) = 0x2;
    kalo.word(KALO::kWordOption4) = 1;
    kalo.real(71) = 1.2f;
    expect_as_reference();
}

TEST_F(ListingReference, LowTemperaturesWithSummerCheckOfTwoFacades) {
    balance_position();
    kalo.word(KALO::kWordNormalTemps) = 0;
    kalo.word(KALO::kWordSummerDone) = 1;
    // Facade 1: the south window and its wall, one row by its dimensions;
    // facade 2: the east windows, one deducted.
    facade_row(1, 2, 1, 1, 10.0f);
    facade_row(2, 1, 1, 2, 24.0f);
    kalo.facade_value(2, 1) = 4.0f;
    kalo.facade_value(2, 2) = 3.0f;
    kalo.facade_int(2, 4) = 2;
    facade_row(3, 3, 2, 1, 6.0f);
    facade_row(4, 4, 2, 11, -1.5f);
    facade_row(5, 1, 2, 1, 8.0f);
    Klnb();
    expect_as_reference();
}

class ListingReferenceSimplified : public ListingReference,
                                   public ::testing::WithParamInterface<int32_t> {};

// The simplified component method, its windows by orientation, and the
// component pages of blocks 5 (word 35 = 0) or 8 with block 9 (word 35 = 1).
TEST_P(ListingReferenceSimplified, ComponentMethod) {
    kalo.word(KALO::kWordSimplified) = 1;
    kalo.word(KALO::kWordPass23) = 1;
    kalo.word(KALO::kWordWindowOption) = 1;
    kalo.word(KALO::kWordAreaVolumeEntered) = GetParam();
    for (int32_t c = 1; c <= 6; ++c) opaque(c, "WAND " + std::to_string(c), 0.3f + 0.01f * static_cast<float>(c));
    opaque(7, "DACH", 0.22f, 6);
    opaque(8, "KELLERDECKE", 0.35f, 10);
    const uint8_t kinds[] = {41, 42, 43, 44, 42, 42, 42, 42};
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t c = 9 + i;
        window(c, "FENSTER " + std::to_string(c), 1.5f, 0.6f, static_cast<float>(kinds[i] - 41), i == 1 ? 0.6f : 1.0f);
        kalo.sub_kind(c) = kinds[i];
        kalo.layer_value(c, 1, KALO::kLvWindowArea) = 1.25f * static_cast<float>(i + 1);
    }
    kalo.real(11) = 40.0f;
    kalo.real(17) = 12.0f;
    kalo.real(12) = 30.0f;
    kalo.real(18) = 20.0f;
    kalo.real(24) = 0.23f;
    kalo.real(26) = 0.6f;
    kalo.real(25) = 0.4f;
    kalo.real(27) = 0.7f;
    kalo.real(76) = 0.815f;
    kalo.real(80) = 500.0f;
    kalo.real(81) = 1000.0f;
    kalo.text_line(1) = Text<30>("Reihenhaus");
    kalo.preparer(2) = Text<30>("Muster");
    expect_as_reference();
}
INSTANTIATE_TEST_SUITE_P(AreaAndVolume, ListingReferenceSimplified, ::testing::Values(0, 1));

class ListingReferenceCondensation : public ListingReference,
                                     public ::testing::WithParamInterface<int32_t> {};

// Walls and a roof marked for the condensation check: a ventilated wall, a
// wall with a vapour-tight outer skin that condenses, a roof, a wall with a
// layer without thickness (left out), one of them also checked at -15 C;
// the diagrams on the same page (word 22 = 0) or on new pages (1).
TEST_P(ListingReferenceCondensation, WallsAndARoof) {
    balance_position();
    const uint8_t marked = KALO::kCondResults;
    const int32_t wall = KALO::type_bit(1) | KALO::kTypeOrder;
    layered(14, "WAND BELUEFTET",
            {{"Kalkputz", 0.015f, 0.7f, 10, 10, 1},
             {"Mauerwerk", 0.24f, 0.99f, 5, 10, 2},
             {"Mineralfaser", 0.1f, 0.04f, 1, 1, 3},
             {"Luftschicht", 0.04f, 0.2f, 1, 1, 408},
             {"Bekleidung", 0.02f, 0.2f, 50, 100, 4}},
            marked, wall);
    layered(15, "WAND DICHT",
            {{"Gipskarton", 0.0125f, 0.21f, 8, 8, 1},
             {"Mineralfaser", 0.16f, 0.04f, 1, 1, 3},
             {"Spanplatte", 0.019f, 0.13f, 50, 100, 5},
             {"Blech", 0.001f, 50.0f, 10000, 10000, 6}},
            marked | KALO::kCondSecondMode, wall);
    layered(16, "DACH", {{"Gipskarton", 0.0125f, 0.21f, 8, 8, 1}, {"Mineralfaser", 0.2f, 0.04f, 1, 1, 3},
                         {"Bitumenbahn", 0.005f, 0.17f, 10000, 80000, 7}},
            marked, KALO::type_bit(KALO::kTypeRoof));
    layered(17, "WAND OHNE DICKE", {{"Putz", 0.0f, 0.7f, 10, 10, 1}, {"Mauerwerk", 0.24f, 0.99f, 5, 10, 2}}, marked,
            wall);
    kalo.word(33) = 1;
    kalo.word(KALO::kWordPrint22) = GetParam();
    compos.ints[0] = 2;
    expect_as_reference();
}
INSTANTIATE_TEST_SUITE_P(DiagramPages, ListingReferenceCondensation, ::testing::Values(0, 1));

// Two condensation planes, with a wood-based board at the inner plane only
// (zone case 1) or a timber skin at the outer one as well (zone case 3),
// and a thin concrete wall whose inner surface condenses in the check at
// -15 C (case O with the second mode), which then has no diagram.
TEST_F(ListingReference, TwoCondensationPlanesAndSurfaceCondensation) {
    balance_position();
    const int32_t wall = KALO::type_bit(1) | KALO::kTypeOrder;
    const std::vector<Layer> inner = {{"Gipskarton", 0.0125f, 0.21f, 8, 8, 1},
                                      {"Mineralfaser", 0.08f, 0.04f, 1, 1, 3},
                                      {"Spanplatte", 0.019f, 0.13f, 50, 100, 45, 600.0f},
                                      {"Mineralfaser", 0.08f, 0.04f, 1, 1, 3}};
    std::vector<Layer> zone1 = inner, zone3 = inner;
    zone1.push_back({"Bitumenbahn", 0.005f, 0.17f, 10000, 80000, 7});
    zone3.push_back({"Holzschalung", 0.024f, 0.13f, 400, 400, 44, 500.0f});
    layered(14, "WAND ZONE INNEN", zone1, KALO::kCondResults, wall);
    layered(15, "WAND ZONE BEIDE", zone3, KALO::kCondResults, wall);
    layered(16, "BETONWAND", {{"Beton", 0.1f, 2.1f, 70, 150, 2}}, KALO::kCondResults | KALO::kCondSecondMode, wall);
    kalo.word(33) = 1;
    compos.ints[0] = 3;
    for (const auto& [c, fall, zone] : {std::tuple{14, 'E', 1}, {15, 'E', 3}, {16, 'O', 0}}) {
        condensation_calculation(c);
        ASSERT_EQ(klntau.FALL, fall) << c;
        ASSERT_EQ(klntau.IZUST, zone) << c;
    }
    expect_as_reference();
}

// An alteration of an existing building lists the verdict of its limits
// and its windows and writes no form blocks; with the results left out
// (word 34 = 0) an alteration lists nothing, a new building only its
// window and mean-k notes and still writes its form blocks.
struct Variant {
    int32_t alteration, results;
};
class ListingReferenceVariant : public ListingReference, public ::testing::WithParamInterface<Variant> {};

TEST_P(ListingReferenceVariant, AlterationAndResultsLeftOut) {
    balance_position();
    kalo.word(KALO::kWordAlteration) = GetParam().alteration;
    kalo.word(KALO::kWordPrintLast) = GetParam().results;
    kalo.word(KALO::kWordPass24) = 1;
    kalo.word(KALO::kWordWindowOption) = 1;
    kalo.word(KALO::kWordOption4) = 1;
    kalo.real(71) = 0.9f;
    kalo.real(17) = 12.0f;
    kalo.real(11) = 40.0f;
    kalo.real(24) = 0.23f;
    kalo.real(26) = 0.6f;
    layered(14, "WAND", {{"Kalkputz", 0.015f, 0.7f, 10, 10, 1}, {"Mauerwerk", 0.24f, 0.99f, 5, 10, 2}},
            KALO::kCondResults, KALO::type_bit(1) | KALO::kTypeOrder);
    kalo.word(33) = 1;
    expect_as_reference();
}
INSTANTIATE_TEST_SUITE_P(Words24And34, ListingReferenceVariant,
                         ::testing::Values(Variant{1, 1}, Variant{1, 0}, Variant{0, 0}));

}  // namespace
}  // namespace kaloa_test
