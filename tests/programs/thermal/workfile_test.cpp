// The position work file "ARB1": the version-12 layout byte for byte, the
// loading of every older version with its conversion steps, the refusal of
// broken files, and the values of a new calculation.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "incl/kalo.h"
#include "incl/klntau.h"
#include "programs/thermal/workfile.h"
#include "tests/programs/thermal/workfile_versions.h"

namespace {

using workfile_test::Bytes;
using workfile_test::empty_area;
using workfile_test::frame;
using workfile_test::records_of_version;

// Fills a sample area, turns it into file records of a chosen version, and runs Klnl, Klns and
// Klndat on the shared area kalo. The loading tests mostly take one path: change a copy of
// sample(), dirty kalo where leftovers matter, frame the records as bytes, attach them in memory
// to one unit, load, and compare kalo with hand-worked values. Writing goes the other way, from
// kalo through the unit back to bytes. Since kalo is global, the fixture resets it before each
// test and closes the unit afterwards. Expected values combine several conversion steps, because
// an old version passes through the later ones too.
constexpr int32_t kUnit = 21;

// The format fills exactly 27 columns: density in 4-8, class digit in 12, group in 14-15, number
// in 16-19, then two fields holding 0 in 20-23 and 24-27. The slices used in the tests below rely
// on these columns. A density above five digits, or a number above four, would shift everything
// behind it.
Text<27> code(int density, int group, int number, char by_class = '0') {
    char buf[40];
    std::snprintf(buf, sizeof buf, "   %5d   %c %2d%4d   0   0", density, by_class, group, number);
    return Text<27>(std::string_view(buf, 27));
}

// A small position in which every stored field holds a value of its own:
// a wall (component 1, two layers) and a window (component 2), two surfaces,
// one volume row, two area-sheet rows and one facade.
KALO sample() {
    KALO k = empty_area();
    float seq = 0.0f;
    // Each call gives the next multiple of 0.5, so a field read from the wrong place shows up as a
    // wrong value. The multiples are exact in float, which allows comparison with EXPECT_EQ. The
    // order of the calls fixes the values: inserting one changes every later field, but two calls
    // of sample() still agree.
    auto next = [&seq] { return seq += 0.5f; };
    // Words 1, 10, 11, 14 and 37 are the counts of components, surfaces, volume rows, area rows
    // and facades. They must match the rows filled below, because the reader checks component
    // references against word 1.
    k.word(1) = 2;
    k.word(10) = 2;
    k.word(11) = 1;
    k.word(12) = 1;
    k.word(13) = 1;
    k.word(14) = 2;
    k.word(15) = 0x6;
    k.word(16) = 0x2;
    k.word(31) = 1;
    k.word(36) = 1;
    k.word(37) = 1;
    k.word(90) = 12;
    k.word(99) = 4711;
    // Steps of a quarter are exact in float. Value 51 becomes 112.75, far from the 0.8 that the
    // balance computes, so a test can tell a loaded value from a recomputed one.
    for (int32_t i = 1; i <= 100; ++i) k.real(i) = 100.0f + static_cast<float>(i) * 0.25f;
    // These names differ from the fixed KLN names on purpose: they must appear in the written
    // file, but loading replaces them.
    k.mask_file(1) = "EIGEN1.MSK";
    k.mask_file(2) = "EIGEN2.MSK";
    k.mask_file(3) = "EIGEN3.MSK";

    const char* names[2] = {"Aussenwand 24 cm", "Fenster Holz"};
    for (int32_t c = 1; c <= 2; ++c) {
        k.comp_name(c) = names[c - 1];
        for (int32_t v = 1; v <= 8; ++v) k.comp_value(c, v) = next();
        for (int32_t v = 1; v <= 10; ++v) k.insert_value(c, v) = next();
        k.side_temp(c, 1) = 20;
        k.side_temp(c, 2) = -10;
        k.split_layer(c) = 1;
        k.comp_text(c, 1).assign("Text A " + std::to_string(c));
        k.comp_text(c, 2).assign("Text B " + std::to_string(c));
        for (int32_t j = 1; j <= 8; ++j) k.climate(c, j) = static_cast<int16_t>(10 * c + j);
        k.period_hours(c, 1) = static_cast<int16_t>(1000 + c);
        k.period_hours(c, 2) = static_cast<int16_t>(2000 + c);
        // All twelve layers are filled although the layer counts set below are 2 and 1, so that
        // the tests can see unused layers being carried through the file as well.
        for (int32_t j = 1; j <= 12; ++j) {
            for (int32_t v = 1; v <= 4; ++v) k.layer_value(c, j, v) = next();
            for (int32_t v = 1; v <= 2; ++v) k.vapour(c, j, v) = next();
            k.layer_text(c, j).assign("Schicht " + std::to_string(c) + "." + std::to_string(j));
            k.material_code(c, j) = code(1000 + 10 * j, 1, 10 * c + j);
            k.pattern(c, j) = static_cast<uint8_t>(j % 7);
        }
    }
    // The wall: two ordinary layers, type 1.
    k.kind_flags(1) = 0x6;
    k.layer_count(1) = 2;
    // Type n is held as bit n+1: type 1 is 0x4, type 5 is 0x40, type 7 is 0x100, type 9 is 0x400
    // and type 10 is 0x800. The same type number stands in column 2 of the surface table.
    k.type_bits(1) = 0x4 | 0x2;
    // Value 1 is R_si, value 2 is R and value 3 is R_se. Value 4, the k value, keeps its counter
    // value 2.0, which deliberately does not fit these three: 1 / (0.13 + 1.5 + 0.04) is about
    // 0.599.
    k.comp_value(1, 1) = 0.13f;
    k.comp_value(1, 2) = 1.5f;
    k.comp_value(1, 3) = 0.04f;
    k.material_code(1, 1) = code(1800, 1, 1);
    k.material_code(1, 2) = code(1200, 1, 2);
    for (int32_t j = 1; j <= 2; ++j) k.layer_value(1, j, 1) = 0.0f;
    k.layer_value(1, 1, 2) = 0.8f;
    // Layer value 3 is the thickness. With the densities in the material codes it gives the mass
    // that versions 0 and 1 must compute: 0.24 * 1800 + 0.1 * 1200 = 552.
    k.layer_value(1, 1, 3) = 0.24f;
    k.layer_value(1, 2, 2) = 0.5f;
    k.layer_value(1, 2, 3) = 0.1f;
    k.sub_kind(1) = 1;
    k.cond_flags(1) = 0x1;
    k.boundary_layer(1) = 2;
    k.zone_layer(1, 1) = 1;
    k.zone_layer(1, 2) = 2;
    // The window: transparent type, its data in layer 1.
    k.kind_flags(2) = 0x12;
    k.layer_count(2) = 1;
    k.type_bits(2) = 0x40 | 0x2;
    k.layer_value(2, 1, 1) = 1.4f;
    k.layer_value(2, 1, 2) = 0.6f;
    k.layer_value(2, 1, 3) = 0.0f;
    k.layer_value(2, 1, 4) = 0.0f;
    k.sub_kind(2) = 0;
    k.cond_flags(2) = 0x4;

    // The columns are component, type, class, orientation and two more that versions 0 and 1 lack.
    // Columns 5 and 6 of the first surface hold 2 and 1, because the defaults 1 and 0 would hide a
    // value that was not loaded.
    const int32_t surf[2][6] = {{1, 1, 1, 1, 2, 1}, {2, 5, 2, 2, 3, 0}};
    for (int32_t s = 1; s <= 2; ++s) {
        for (int32_t w = 1; w <= 6; ++w) k.surf_word(s, w) = surf[s - 1][w - 1];
        for (int32_t v = 1; v <= 3; ++v) k.surf_value(s, v) = next();
        k.surf_text(s).assign("Flaeche " + std::to_string(s));
    }
    for (int32_t v = 1; v <= 5; ++v) k.vol_value(1, v) = next();
    // Kind 2 here, and kinds 2 and 3 for the area rows, stay clear of the default kind 1 for the
    // same reason: a default must not pass for a loaded value.
    k.vol_kind(1) = 2;
    k.vol_text(1) = "Erdgeschoss";
    for (int32_t a = 1; a <= 2; ++a) {
        k.area_kind(a) = static_cast<uint8_t>(a + 1);
        for (int32_t v = 1; v <= 4; ++v) k.area_value(a, v) = next();
        k.area_text(a).assign("Zeile " + std::to_string(a));
    }
    // The first facade integer refers to a component and so has to lie within word 1; here it is 1
    // of 2.
    for (int32_t i = 1; i <= 4; ++i) k.facade_int(1, i) = static_cast<int16_t>(i);
    for (int32_t v = 1; v <= 3; ++v) k.facade_value(1, v) = next();
    for (int32_t i = 1; i <= 6; ++i) k.text_line(i).assign("Beschreibung " + std::to_string(i));
    for (int32_t i = 1; i <= 4; ++i) k.preparer(i).assign("Aufsteller " + std::to_string(i));
    return k;
}

// Another position, loaded before: every field it has differs.
void previous_position() {
    kalo.reset();
    kalo.word.fill(3);
    kalo.real.fill(-1.0f);
    kalo.comp_name.fill("ALT");
    kalo.climate.fill(999);
    kalo.period_hours.fill(7);
    kalo.boundary_layer.fill(9);
    kalo.cond_flags.fill(0x7);
    kalo.sub_kind.fill(33);
    kalo.vapour.fill(9.0f);
    kalo.text_line.fill("ALT");
    kalo.preparer.fill("ALT");
    kalo.facade_int.fill(5);
    kalo.area_text.fill("ALT");
    kalo.comp_text.fill(Text<30>("ALT"));
    kalo.layer_temp.fill(55.0f);
    kalo.work_text = "Arbeitszeile";
}

class Workfile : public ::testing::Test {
protected:
    void SetUp() override {
        kalo.reset();
        klntau.reset();
    }
    // Runs even when an ASSERT leaves the test early, so the next test finds the unit free.
    void TearDown() override { close_unit(kUnit); }

    // Loads the bytes through Klnl as a sequential unformatted file and returns its status. The
    // checks inside are EXPECT and not ASSERT, since a fatal assertion can be used only in a
    // function returning void.
    static int32_t load(const Bytes& bytes) {
        std::unique_ptr<RecordFile> f;
        EXPECT_EQ(RecordFile::open_memory(bytes, Form::Unformatted, Access::Sequential, 0, f), iostat::ok);
        EXPECT_EQ(attach_unit(kUnit, std::move(f)), iostat::ok);
        // No expected status has this value, so a Klnl that returned without setting its argument
        // would be noticed.
        int32_t status = 4711;
        Klnl(kUnit, status);
        close_unit(kUnit);
        return status;
    }
    // Works on a copy, so the caller's area keeps its own version. Word 90 has to be set along
    // with the record layout, because the reader takes the version from that word.
    static int32_t load_version(const KALO& k, int32_t version) {
        KALO file_area = k;
        file_area.word(90) = version;
        return load(frame(records_of_version(file_area, version)));
    }
    static Bytes save(int32_t& status) {
        std::unique_ptr<RecordFile> f;
        EXPECT_EQ(RecordFile::open_memory({}, Form::Unformatted, Access::Sequential, 0, f), iostat::ok);
        EXPECT_EQ(attach_unit(kUnit, std::move(f)), iostat::ok);
        status = 4711;
        Klns(kUnit, status);
        // The unit took over the file when it was attached, so the file is reached through
        // find_unit and its bytes are copied out before close_unit.
        RecordFile* file = find_unit(kUnit);
        EXPECT_EQ(file->rewind(), iostat::ok);
        Bytes bytes = *file->memory_bytes();
        close_unit(kUnit);
        return bytes;
    }
};

// ---- Version 12 ------------------------------------------------------------------

TEST_F(Workfile, Version12IsWrittenByteForByteAsItsItemLists) {
    KALO expected = sample();
    kalo = expected;
    kalo.word(90) = 0;  // the writer sets the version
    int32_t status = 0;
    const Bytes bytes = save(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(kalo.word(90), 12);

    // expected still holds 12 in word 90 from sample(), while kalo was given 0. The bytes can
    // agree only if the writer puts the version into the record itself.
    const Bytes by_hand = frame(records_of_version(expected, 12));
    ASSERT_EQ(bytes.size(), by_hand.size());
    EXPECT_EQ(bytes, by_hand);

    // The framing itself: record 1 holds 400 + 400 + 36 = 836 bytes, six full
    // segments and one of 68; word 1 (2) follows the first length byte.
    ASSERT_GT(bytes.size(), 900u);
    EXPECT_EQ(bytes.front(), 0x4B);
    // A full segment has 128 data bytes between two length bytes of 0x81, 130 bytes in all. The
    // first starts at offset 1, behind the header byte, so its closing length byte is at 130.
    EXPECT_EQ(bytes[1], 0x81);
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[130], 0x81);
    // Six full segments lie before the last one, which starts at 1 + 780 = 781. Its 68 data bytes
    // are 782 to 849 (836 - 6 * 128 = 68), and the closing length byte is at 850. The final 12
    // data bytes are the third mask name padded with blanks.
    const std::size_t last_segment = 1 + 6 * 130;
    EXPECT_EQ(bytes[last_segment], 68);
    EXPECT_EQ(bytes[last_segment + 69], 68);
    EXPECT_EQ(std::string(bytes.begin() + last_segment + 69 - 12, bytes.begin() + last_segment + 69), "EIGEN3.MSK  ");
    EXPECT_EQ(bytes.back(), 0x82);
}

TEST_F(Workfile, Version12WrittenAndReadAgainGivesTheSameArea) {
    kalo = sample();
    int32_t status = 0;
    const Bytes bytes = save(status);
    ASSERT_EQ(status, 0);

    // Without this step the load would run over an area that already holds the right values, and a
    // field left unread would go unnoticed.
    previous_position();
    ASSERT_EQ(load(bytes), 0);
    KALO expected = sample();
    expected.mask_file(1) = "KLNMAS.MSK  ";
    expected.mask_file(2) = "KLNAUS.MSK  ";
    expected.mask_file(3) = "KLNERR.MSK  ";
    expected.work_text = "Arbeitszeile";  // the work line is not part of the file
    // Compares the whole area, so this also shows that layer_temp, set to 55 by previous_position,
    // was cleared by the load.
    EXPECT_TRUE(kalo == expected);
    // These two look at single fields directly, without leaning on the comparison of whole areas.
    EXPECT_EQ(kalo.comp_name(2), "Fenster Holz");
    EXPECT_EQ(kalo.facade_value(1, 3), sample().facade_value(1, 3));
}

// ---- Older versions ------------------------------------------------------------

// Each version loads the items it holds; what it lacks comes from the
// defaults and the conversion steps, never from the position before.
TEST_F(Workfile, EveryVersionLoadsItsItemsAndDefaultsWhatItLacks) {
    const KALO s = sample();
    for (int32_t v = 0; v <= 12; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        previous_position();
        ASSERT_EQ(load_version(s, v), 0);

        // The word keeps the version found in the file; the conversion does not raise it to 12.
        EXPECT_EQ(kalo.word(90), v);
        EXPECT_EQ(kalo.word(1), 2);
        EXPECT_EQ(kalo.mask_file(1), "KLNMAS.MSK");
        EXPECT_EQ(kalo.mask_file(3), "KLNERR.MSK");
        EXPECT_EQ(kalo.work_text, "Arbeitszeile");
        EXPECT_EQ(kalo.layer_temp(1, 1), 0.0f);
        EXPECT_EQ(kalo.comp_name(1), s.comp_name(1));
        // Layer 12 lies beyond the layer count of 1, so this shows that unused layers are loaded
        // too.
        EXPECT_EQ(kalo.layer_text(2, 12), s.layer_text(2, 12));
        EXPECT_EQ(kalo.layer_value(1, 12, 4), s.layer_value(1, 12, 4));
        EXPECT_EQ(kalo.pattern(2, 11), s.pattern(2, 11));
        EXPECT_EQ(kalo.insert_value(2, 10), s.insert_value(2, 10));
        EXPECT_EQ(kalo.zone_layer(1, 2), 2);
        EXPECT_EQ(kalo.surf_text(2), s.surf_text(2));
        EXPECT_EQ(kalo.surf_word(2, 1), 2);
        EXPECT_EQ(kalo.vol_text(1), s.vol_text(1));
        EXPECT_EQ(kalo.comp_value(2, 7), s.comp_value(2, 7));
        // From version 4 on, the stored results are taken over: k stays 2.0 and real(51) stays
        // 112.75. Below that both are computed anew, k as 1 / 1.67, about 0.599.
        if (v >= 4) {
            EXPECT_EQ(kalo.real(51), s.real(51));
            EXPECT_EQ(kalo.sub_kind(1), 1);
            EXPECT_EQ(kalo.comp_value(1, 4), s.comp_value(1, 4));
        } else {
            EXPECT_FLOAT_EQ(kalo.real(51), 0.8f);  // the balance ran
            EXPECT_FLOAT_EQ(kalo.comp_value(1, 4), 1.0f / (0.13f + 1.5f + 0.04f));
        }

        // Record 2: surface columns 5 and 6, component value 8.
        EXPECT_EQ(kalo.surf_word(1, 5), v <= 1 ? 1 : 2);
        EXPECT_EQ(kalo.surf_word(1, 6), v <= 1 ? 0 : 1);
        EXPECT_EQ(kalo.surf_word(2, 5), v <= 1 ? 1 : 3);
        // Versions 0 and 1 do not hold value 8, so it is summed from thickness times density,
        // giving 552 for the wall; the sample itself stores 4.0. The tolerance covers float
        // rounding of the sum. The window gets 0.
        if (v <= 1)
            EXPECT_NEAR(kalo.comp_value(1, 8), 0.24f * 1800.0f + 0.1f * 1200.0f, 0.01f);
        else
            EXPECT_EQ(kalo.comp_value(1, 8), s.comp_value(1, 8));
        EXPECT_EQ(kalo.comp_value(2, 8), v <= 1 ? 0.0f : s.comp_value(2, 8));

        // Record 3.
        EXPECT_EQ(kalo.vol_value(1, 5), v <= 1 ? 1.0f : s.vol_value(1, 5));
        EXPECT_EQ(kalo.vol_kind(1), v <= 1 ? 1 : 2);
        EXPECT_EQ(kalo.comp_text(1, 2), v <= 1 ? Text<30>() : s.comp_text(1, 2));
        // Without area rows in the file, one row of kind 1 with blank text is put in use, the same
        // state that a new calculation starts with.
        EXPECT_EQ(kalo.word(14), v <= 1 ? 1 : 2);
        EXPECT_EQ(kalo.area_text(1), v <= 1 ? Text<20>() : s.area_text(1));
        EXPECT_EQ(kalo.area_kind(1), v <= 1 ? 1 : 2);
        // The version limits that follow mark when each item joined the file: vapour values and
        // condition flags with 5, description lines with 7, climate, periods and boundary layer
        // with 9, preparer lines with 10, facades with 12.
        EXPECT_EQ(kalo.vapour(1, 2, 2), v >= 5 ? s.vapour(1, 2, 2) : 0.0f);
        EXPECT_EQ(kalo.cond_flags(2), v >= 5 ? 0x4 : 0);
        EXPECT_EQ(kalo.text_line(6), v >= 7 ? s.text_line(6) : Text<30>());

        // Record 4.
        const int16_t default_climate[8] = {-100, 200, 80, 50, 120, 120, 70, 70};
        for (int32_t c = 1; c <= 2; ++c)
            for (int32_t j = 1; j <= 8; ++j)
                EXPECT_EQ(kalo.climate(c, j), v >= 9 ? s.climate(c, j) : default_climate[j - 1]) << c << "," << j;
        EXPECT_EQ(kalo.period_hours(2, 2), v >= 9 ? 2002 : 2160);
        EXPECT_EQ(kalo.boundary_layer(1), v >= 9 ? 2 : 0);
        EXPECT_EQ(kalo.preparer(4), v >= 10 ? s.preparer(4) : Text<30>());
        EXPECT_EQ(kalo.word(37), v >= 12 ? 1 : 0);
        EXPECT_EQ(kalo.word(36), v >= 12 ? 1 : 0);
        EXPECT_EQ(kalo.facade_int(1, 4), v >= 12 ? 4 : 0);
    }
}

// Version 0: the shared component of a surface of class 34.
TEST_F(Workfile, Class34SurfaceGetsAComponentOfItsOwn) {
    struct Case {
        const char* what;
        int32_t components;                 // word 1 of the file
        std::vector<int32_t> classes;       // classes of the surfaces, all on component 1
        int32_t expected_components;
        std::vector<int32_t> expected_comp; // component of each surface afterwards
    };
    // A class 34 surface must end on a type 10 component. If another class uses the same
    // component, a copy is made behind the last one, and the class 34 surfaces on it move there
    // together. If class 34 is alone on it, no copy is needed. With 49 in use no copy is made
    // either, although the table holds 50, so the shared component itself is changed.
    const Case cases[] = {
        {"shared with a wall", 2, {1, 34}, 3, {1, 3}},
        {"two of class 34 share the new one", 2, {34, 1, 34}, 3, {3, 1, 3}},
        {"used by class 34 alone", 2, {34, 34}, 2, {1, 1}},
        {"48 in use: one more", 48, {1, 34}, 49, {1, 49}},
        {"49 in use: changed in place", 49, {1, 34}, 49, {1, 1}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        KALO k = sample();
        k.word(13) = 0;  // under normal temperatures the later steps give a type-10 component its k anew
        k.word(1) = tc.components;
        for (int32_t c = 3; c <= tc.components; ++c) k.comp_name(c) = "Bauteil";
        k.comp_name(1) = "Dach ueber Durchfahrt  ";
        // Two bits are set so that the test sees the conversion drop 0x2 and keep 0x40.
        k.flag3(1) = 0x2 | 0x40;
        k.word(10) = static_cast<int32_t>(tc.classes.size());
        for (int32_t s = 1; s <= k.word(10); ++s) {
            k.surf_word(s, 1) = 1;
            k.surf_word(s, 2) = 1;
            k.surf_word(s, 3) = tc.classes[static_cast<std::size_t>(s - 1)];
        }
        ASSERT_EQ(load_version(k, 0), 0);
        EXPECT_EQ(kalo.word(1), tc.expected_components);
        for (int32_t s = 1; s <= kalo.word(10); ++s) {
            EXPECT_EQ(kalo.surf_word(s, 1), tc.expected_comp[static_cast<std::size_t>(s - 1)]) << s;
            if (tc.classes[static_cast<std::size_t>(s - 1)] == 34) {
                EXPECT_EQ(kalo.surf_word(s, 2), 10);
                EXPECT_EQ(kalo.surf_word(s, 3), 1);
            }
        }
        // The last surface in every case is of class 34, so its component is the converted one. A
        // new case has to keep that order.
        const int32_t changed = tc.expected_comp.back();
        EXPECT_EQ(kalo.comp_value(changed, 4), 2.0f);
        EXPECT_EQ(kalo.kind_flags(changed), 10);
        EXPECT_EQ(kalo.layer_count(changed), 0);
        // 2050 is 0x802, the bit of type 10 together with 0x2.
        EXPECT_EQ(kalo.type_bits(changed), 2050);
        EXPECT_EQ(kalo.flag3(changed), 0x40);
        if (changed != 1) {
            // The name has 21 letters and the component number takes two columns, as in " 3" or
            // "49". That makes 23 characters, plus one for the closing zero.
            char expected_name[24];
            std::snprintf(expected_name, sizeof expected_name, "Dach ueber Durchfahrt%2d", static_cast<int>(changed));
            EXPECT_EQ(kalo.comp_name(changed), expected_name);
            EXPECT_EQ(kalo.layer_text(changed, 2), kalo.layer_text(1, 2));  // made as a copy
            EXPECT_EQ(kalo.kind_flags(1), 0x6);                              // the wall keeps its own
            EXPECT_EQ(kalo.layer_count(1), 2);
        }
    }
}

// Versions 0 and 1: air-layer numbers, type 7, volumes.
TEST_F(Workfile, OldestVersionsConvertComponentsSurfacesAndVolumes) {
    for (int32_t v : {0, 1}) {
        SCOPED_TRACE(v);
        KALO k = sample();
        // Two steps act on this code. The first puts 408 into columns 24-27 for number 405, and
        // 409 for 406. The second raises numbers above 111 by one, in both fields, so 405 ends as
        // 406 with 409 behind it.
        k.material_code(1, 1) = code(1800, 10, 405);
        k.material_code(1, 2) = code(1200, 10, 406);
        k.material_code(2, 1) = code(0, 10, 405);   // a window keeps its code
        k.type_bits(1) = 0x100 | 0x2;               // type 7
        k.surf_word(1, 2) = 7;
        k.vol_value(1, 1) = 12.0f;
        k.vol_value(1, 2) = 8.5f;
        ASSERT_EQ(load_version(k, v), 0);
        // " 408" and " 409", then raised with every number above 111.
        EXPECT_EQ(kalo.material_code(1, 1).slice(16, 27), " 406   0 409");
        EXPECT_EQ(kalo.material_code(1, 2).slice(16, 27), " 407   0 410");
        EXPECT_EQ(kalo.material_code(2, 1).slice(24, 27), "   0");
        EXPECT_EQ(kalo.type_bits(1), 0x400 | 0x2);
        // The type number of the surface must move from 7 to 9 together with the type bit of its
        // component, or the two would disagree.
        EXPECT_EQ(kalo.surf_word(1, 2), 9);
        // The volume is the product of the first two columns, 12.0 * 8.5 = 102. It moves to column
        // 4, and columns 1 to 3 are cleared.
        EXPECT_EQ(kalo.vol_value(1, 4), 102.0f);
        for (int32_t col = 1; col <= 3; ++col) EXPECT_EQ(kalo.vol_value(1, col), 0.0f);
    }
}

// Versions 0 to 2: a ventilated air layer is counted with R_se 0.08. The
// component is of type 10 in a building with low temperatures, so that the
// later steps of version 2 leave its values alone.
TEST_F(Workfile, VentilatedAirLayerIsCountedWithRse008) {
    struct Case {
        const char* what;
        int32_t flag3;
        float r2, r6, ins10;  // expected; 0 for "computed below"
    };
    const float rsi = 0.13f, r = 2.0f, rse = 0.04f, r6 = 1.8f, r7 = 1.5f, ins4 = 0.5f, ins8 = 0.3f, ins10 = 1.2f;
    const float w1 = 0.06f, b1 = 0.6f, w2 = 0.05f, b2 = 0.8f;
    // Expected R with two crossing inserts. The areas are 0.051 for insert 1, 0.03 for insert 2
    // and 0.48 for the field, with k about 0.826, 0.990 and 0.518. The weighted mean is about
    // 0.571, and its reciprocal less R_si and the new R_se gives R of about 1.540, where a plain
    // subtraction would give 1.92.
    auto both_inserts = [&] {
        const float k0 = 1.0f / (rsi + 0.08f + (r6 - 0.08f));
        const float k1 = 1.0f / (rsi + r - r7 + ins4 + 0.08f);
        const float k2 = 1.0f / (rsi + r - r7 + ins8 + 0.08f);
        const float a1 = (w2 + b2) * w1, a2 = w2 * b1;
        const float k_ins = (a2 * k2 + a1 * k1) / (a1 + a2);
        return 1.0f / (((a1 + a2) * k_ins + b1 * b2 * k0) / (a1 + a2 + b1 * b2)) - rsi - 0.08f;
    };
    // With insert 1 alone the weights are just the widths 0.06 and 0.6. The mean k is about 0.546,
    // which leaves R at about 1.621.
    auto insert1 = [&] {
        const float k0 = 1.0f / (rsi + 0.08f + (r6 - 0.08f));
        const float k1 = 1.0f / (rsi + r - r7 + ins4 + 0.08f);
        return 1.0f / ((w1 * k1 + b1 * k0) / (w1 + b1)) - rsi - 0.08f;
    };
    // In flag3, 0x2 marks two parts, 0x40 layers behind the air layer, and 0x4 and 0x8 the first
    // and second insert. Where the function is empty, the r2 written in the case is the expected
    // value.
    const struct {
        Case c;
        std::function<float()> r2;
    } cases[] = {
        {{"one-part", 0, r - 0.08f, r6, ins10}, nullptr},
        {{"two-part", 0x2, r - 0.08f, r6 - 0.08f, ins10 - 0.08f}, nullptr},
        {{"two-part, layers behind the air count, both inserts", 0x2 | 0x40 | 0x4 | 0x8, 0, r6 - 0.08f, ins10}, both_inserts},
        {{"two-part, layers behind the air count, insert 1", 0x2 | 0x40 | 0x4, 0, r6 - 0.08f, ins10}, insert1},
    };
    // The lowest and the highest version that take this step.
    for (int32_t v : {0, 2}) {
        for (const auto& tc : cases) {
            SCOPED_TRACE(std::string(tc.c.what) + ", version " + std::to_string(v));
            KALO k = sample();
            k.word(13) = 0;
            k.type_bits(1) = 0x800 | 0x2;
            k.layer_count(1) = 3;
            k.material_code(1, 2) = code(0, 10, 408);
            k.material_code(1, 3) = code(0, 10, 407);
            k.layer_value(1, 3, 4) = 0.17f;
            k.flag3(1) = tc.c.flag3;
            k.comp_value(1, 1) = rsi;
            k.comp_value(1, 2) = r;
            k.comp_value(1, 3) = rse;
            k.comp_value(1, 6) = r6;
            k.comp_value(1, 7) = r7;
            k.insert_value(1, 1) = w1;
            k.insert_value(1, 2) = b1;
            k.insert_value(1, 4) = ins4;
            k.insert_value(1, 5) = w2;
            k.insert_value(1, 6) = b2;
            k.insert_value(1, 8) = ins8;
            k.insert_value(1, 10) = ins10;
            ASSERT_EQ(load_version(k, v), 0);
            // For the one-part case R falls from 2.0 to 1.92, and k must follow as 1 / (0.13 +
            // 1.92 + 0.08), about 0.469.
            const float r2 = tc.r2 ? tc.r2() : tc.c.r2;
            EXPECT_FLOAT_EQ(kalo.comp_value(1, 3), 0.08f);
            EXPECT_FLOAT_EQ(kalo.comp_value(1, 2), r2);
            EXPECT_FLOAT_EQ(kalo.comp_value(1, 6), tc.c.r6);
            EXPECT_FLOAT_EQ(kalo.insert_value(1, 10), tc.c.ins10);
            EXPECT_FLOAT_EQ(kalo.comp_value(1, 4), 1.0f / (rsi + r2 + 0.08f));
            EXPECT_FLOAT_EQ(kalo.layer_value(1, 3, 4), 0.0001f);
            // sample() stores 1 here, but a type 10 component comes out with sub-kind 0.
            EXPECT_EQ(kalo.sub_kind(1), 0);
        }
    }
    // Version 3 holds the air layer as it is.
    KALO k = sample();
    k.material_code(1, 2) = code(0, 10, 408);
    k.comp_value(1, 3) = 0.04f;
    ASSERT_EQ(load_version(k, 3), 0);
    // Had the step run, R would have been lowered by 0.08 to 1.42.
    EXPECT_FLOAT_EQ(kalo.comp_value(1, 2), 1.5f);
}

// Versions 0 to 3: classes, material numbers, sub-kinds and surface
// resistances; later steps move classes and orientations on.
TEST_F(Workfile, Version3ConvertsClassesMaterialsAndSubKinds) {
    KALO k = sample();
    k.real(29) = 0.5f;
    k.real(51) = 0.0f;
    k.word(7) = 1;
    k.word(1) = 7;
    k.word(10) = 4;
    // The second row shows how the steps chain: orientation 3 first becomes 4, then class 15 turns
    // into class 1 and the orientation moves on by 4 to 8. In the first row orientation 1 stays as
    // it is. Class 44 becomes 4, and class 2 is left alone.
    const int32_t surf[4][4] = {{1, 1, 15, 1}, {2, 5, 15, 3}, {1, 1, 44, 2}, {2, 5, 2, 1}};  // comp, type, class, orient
    for (int32_t s = 1; s <= 4; ++s)
        for (int32_t w = 1; w <= 4; ++w) k.surf_word(s, w) = surf[s - 1][w - 1];
    k.material_code(1, 1) = code(1800, 10, 112);
    // Overwrites the class digit and group with one four-digit number, so that three number fields
    // of the same code are above 111. Each must rise by one: 1205 to 1206, 112 to 113 and 500 to
    // 501.
    k.material_code(1, 1).set_slice(12, 15, "1205");
    k.material_code(1, 1).set_slice(24, 27, " 500");
    k.layer_value(2, 1, 3) = 2.0f;  // window orientation
    k.layer_value(2, 1, 4) = 9.0f;
    // Components 3..7: type, R_se; two layers each as the wall.
    const struct {
        int32_t type_bit;
        float rse;
        uint8_t sub_kind;
        float rse_after;
    } comps[5] = {{0x4, 0.04f, 1, 0.04f}, {0x4, 0.08f, 2, 0.08f}, {0x80, 0.08f, 12, 0.08f},
                  {0x400, 0.0f, 21, 0.0f}, {0x400, 0.17f, 22, 0.17f}};
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t c = 3 + i;
        k.comp_name(c).assign("B" + std::to_string(c));
        k.kind_flags(c) = 0x6;
        k.layer_count(c) = 0;
        k.type_bits(c) = comps[i].type_bit | 0x2;
        k.comp_value(c, 1) = 0.5f;
        k.comp_value(c, 2) = 1.0f;
        k.comp_value(c, 3) = comps[i].rse;
    }
    ASSERT_EQ(load_version(k, 3), 0);
    EXPECT_EQ(kalo.real(29), 65.0f);
    EXPECT_EQ(kalo.word(7), 0);
    const int32_t expected[4][2] = {{1, 1}, {1, 8}, {4, 2}, {2, 1}};  // class, orient
    for (int32_t s = 1; s <= 4; ++s) {
        EXPECT_EQ(kalo.surf_word(s, 3), expected[s - 1][0]) << s;
        EXPECT_EQ(kalo.surf_word(s, 4), expected[s - 1][1]) << s;
    }
    EXPECT_EQ(kalo.material_code(1, 1).slice(12, 27), "1206 113   0 501");
    // Number 2 is not above 111, so this code must come through untouched.
    EXPECT_EQ(kalo.material_code(1, 2), sample().material_code(1, 2));
    EXPECT_EQ(kalo.layer_value(2, 1, 3), 0.0f);
    EXPECT_EQ(kalo.layer_value(2, 1, 4), 0.0f);
    EXPECT_EQ(kalo.sub_kind(2), 0);
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t c = 3 + i;
        SCOPED_TRACE(c);
        EXPECT_EQ(kalo.sub_kind(c), comps[i].sub_kind);
        EXPECT_FLOAT_EQ(kalo.comp_value(c, 3), comps[i].rse_after);
        // Calculated from the values after loading, because R_si may change as well: component 3
        // goes from 0.5 to 0.13, so its k is 1 / (0.13 + 1.0 + 0.04), about 0.855.
        EXPECT_FLOAT_EQ(kalo.comp_value(c, 4),
                        1.0f / (kalo.comp_value(c, 1) + kalo.comp_value(c, 2) + kalo.comp_value(c, 3)));
    }
    EXPECT_FLOAT_EQ(kalo.comp_value(3, 1), 0.13f);
    EXPECT_FLOAT_EQ(kalo.real(51), 0.8f);  // the balance ran
}

// Versions up to 11: transparent sub-kinds under the simplified method and
// for alterations.
TEST_F(Workfile, TransparentSubKindFollowsMethodWords) {
    // Word 23, or word 24 together with word 2, turns a stored 0 into 41, while a stored 43 stays.
    // Word 24 without word 2 gives 0 and even clears a stored 42. Version 12 files are taken as
    // they are.
    const struct {
        int32_t version, w23, w24, w2;
        uint8_t stored, expected;
    } cases[] = {
        {11, 1, 0, 0, 0, 41}, {11, 0, 1, 0, 0, 0},  {11, 0, 1, 1, 0, 41}, {11, 0, 1, 0, 42, 0},
        {11, 1, 0, 0, 43, 43}, {11, 0, 0, 0, 0, 0}, {12, 1, 0, 0, 0, 0},  {4, 1, 0, 0, 0, 41},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.version << " " << tc.w23 << tc.w24 << tc.w2 << " " << int(tc.stored));
        KALO k = sample();
        k.word(23) = tc.w23;
        k.word(24) = tc.w24;
        k.word(2) = tc.w2;
        k.sub_kind(2) = tc.stored;
        ASSERT_EQ(load_version(k, tc.version), 0);
        EXPECT_EQ(kalo.sub_kind(2), tc.expected);
    }
}

TEST_F(Workfile, OrientationAndClassStepsOfVersions5To8) {
    // Up to version 5 orientation 3 moves to 4. Up to version 8 class 15 becomes 1 and shifts the
    // orientation by 4, so 3 ends as 7 from version 8 but as 8 from version 5, where both steps
    // run. Classes 5 and 12 become 1 and 2 with the orientation kept. Version 9 is the first left
    // alone.
    const struct {
        int32_t version, cls, orient, exp_cls, exp_orient;
    } cases[] = {
        {5, 3, 3, 3, 4}, {6, 3, 3, 3, 3},  {8, 15, 3, 1, 7}, {8, 5, 1, 1, 1},
        {8, 12, 2, 2, 2}, {9, 15, 3, 15, 3}, {5, 15, 3, 1, 8},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.version << " " << tc.cls << " " << tc.orient);
        KALO k = sample();
        k.surf_word(2, 3) = tc.cls;
        k.surf_word(2, 4) = tc.orient;
        ASSERT_EQ(load_version(k, tc.version), 0);
        EXPECT_EQ(kalo.surf_word(2, 3), tc.exp_cls);
        EXPECT_EQ(kalo.surf_word(2, 4), tc.exp_orient);
    }
}

// ---- Refusals ----------------------------------------------------------------

TEST_F(Workfile, BrokenFileIsRefusedAndNothingIsLoaded) {
    // Overwrites a 1-based word of record 1, lowest byte first. The cast to unsigned makes the
    // shifts well defined for -1, which becomes four bytes of 0xFF. The other records keep the
    // length that fits the original counts, so just the one word is wrong.
    auto patch_word = [](Bytes& rec1, int32_t word, int32_t value) {
        for (int i = 0; i < 4; ++i)
            rec1[static_cast<std::size_t>((word - 1) * 4 + i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    };
    using Recs = std::vector<Bytes>;
    // The area function spoils a value before the records are built, the records function spoils
    // the finished bytes; either may be empty. The versions are chosen so that the spoiled item
    // exists in the file, such as the boundary layer in version 9.
    const struct {
        const char* what;
        int32_t version;
        std::function<void(KALO&)> area;
        std::function<void(Recs&)> records;
        int32_t status;
    } cases[] = {
        {"version 13", 12, nullptr, [&](Recs& r) { patch_word(r[0], 90, 13); }, kWorkfileBadVersion},
        {"version -1", 12, nullptr, [&](Recs& r) { patch_word(r[0], 90, -1); }, kWorkfileBadVersion},
        {"51 components", 12, nullptr, [&](Recs& r) { patch_word(r[0], 1, 51); }, kWorkfileBadData},
        {"negative components", 5, nullptr, [&](Recs& r) { patch_word(r[0], 1, -1); }, kWorkfileBadData},
        {"201 surfaces", 0, nullptr, [&](Recs& r) { patch_word(r[0], 10, 201); }, kWorkfileBadData},
        {"101 volume rows", 3, nullptr, [&](Recs& r) { patch_word(r[0], 11, 101); }, kWorkfileBadData},
        {"301 area rows", 2, nullptr, [&](Recs& r) { patch_word(r[0], 14, 301); }, kWorkfileBadData},
        {"101 facades", 12, nullptr, [&](Recs& r) { patch_word(r[0], 37, 101); }, kWorkfileBadData},
        {"layer count 13", 12, [](KALO& k) { k.layer_count(2) = 13; }, nullptr, kWorkfileBadData},
        {"negative layer count", 1, [](KALO& k) { k.layer_count(1) = -1; }, nullptr, kWorkfileBadData},
        {"surface on component 0", 12, [](KALO& k) { k.surf_word(1, 1) = 0; }, nullptr, kWorkfileBadData},
        {"surface on component 3 of 2", 0, [](KALO& k) { k.surf_word(2, 1) = 3; }, nullptr, kWorkfileBadData},
        {"zone layer 13", 12, [](KALO& k) { k.zone_layer(1, 2) = 13; }, nullptr, kWorkfileBadData},
        {"negative zone layer", 4, [](KALO& k) { k.zone_layer(2, 1) = -2; }, nullptr, kWorkfileBadData},
        {"boundary layer 13", 9, [](KALO& k) { k.boundary_layer(2) = 13; }, nullptr, kWorkfileBadData},
        {"facade on component 3 of 2", 12, [](KALO& k) { k.facade_int(1, 1) = 3; }, nullptr, kWorkfileBadData},
        {"record 3 ends early", 12, nullptr, [](Recs& r) { r[2].resize(r[2].size() - 1); }, iostat::record_too_short},
        {"record 2 ends early (version 0)", 0, nullptr, [](Recs& r) { r[1].resize(r[1].size() - 4); }, iostat::record_too_short},
        {"record 1 ends early", 12, nullptr, [](Recs& r) { r[0].resize(835); }, iostat::record_too_short},
        {"record 4 missing", 12, nullptr, [](Recs& r) { r.pop_back(); }, iostat::end_of_file},
        {"record 3 missing (version 4)", 4, nullptr, [](Recs& r) { r.pop_back(); }, iostat::end_of_file},
        {"no records", 12, nullptr, [](Recs& r) { r.clear(); }, iostat::end_of_file},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        KALO k = sample();
        k.word(90) = tc.version;
        if (tc.area) tc.area(k);
        Recs recs = records_of_version(k, tc.version);
        if (tc.records) tc.records(recs);
        previous_position();
        // Taken after the load would be too late: the whole area is kept beforehand, so that even
        // a partly stored record would show as a difference.
        const KALO before = kalo;
        EXPECT_EQ(load(frame(recs)), tc.status);
        EXPECT_TRUE(kalo == before);
    }

    // Files that are not work files at all.
    const Bytes good = frame(records_of_version(sample(), 12));
    const struct {
        const char* what;
        Bytes bytes;
        int32_t status;
    } files[] = {
        {"empty file", {}, iostat::end_of_file},
        {"cut inside record 2", Bytes(good.begin(), good.begin() + 1000), iostat::truncated_record},
        {"no header byte", Bytes(good.begin() + 1, good.end()), iostat::bad_header},
    };
    for (const auto& tc : files) {
        SCOPED_TRACE(tc.what);
        previous_position();
        const KALO before = kalo;
        EXPECT_EQ(load(tc.bytes), tc.status);
        EXPECT_TRUE(kalo == before);
    }

    int32_t status = 0;
    // load() has closed the unit again, so this call meets a unit with no file.
    Klnl(kUnit, status);
    EXPECT_EQ(status, iostat::unit_not_open);
}

// A loaded file can hold resistances and widths of 0: every quotient of the
// conversions is defined, with floating-point traps switched on.
TEST_F(Workfile, ConversionsNeverDivideByZero) {
    KALO k = sample();
    k.word(13) = 0;  // type 10 under low temperatures: the values of the air-layer step stand
    k.word(1) = 3;
    for (int32_t c = 1; c <= 3; ++c) {
        k.comp_name(c) = "Null";
        k.kind_flags(c) = 0x6;
        k.type_bits(c) = 0x800 | 0x2;
        k.layer_count(c) = 2;
        k.material_code(c, 1) = code(0, 10, 408);
        for (int32_t v = 1; v <= 8; ++v) k.comp_value(c, v) = 0.0f;
        for (int32_t v = 1; v <= 10; ++v) k.insert_value(c, v) = 0.0f;
        k.comp_value(c, 4) = 0.7f;
    }
    k.flag3(1) = 0x2 | 0x40 | 0x4 | 0x8;  // both inserts, all resistances and widths 0
    k.comp_value(1, 1) = -0.08f;          // and R_si + R_se + R_field = 0 after the air layer
    k.flag3(2) = 0x2 | 0x40;              // no insert to weigh
    k.flag3(3) = 0;                       // one-part: R_si + R + R_se = 0 after the air layer
    k.comp_value(3, 1) = -0.08f;
    k.comp_value(3, 2) = 0.08f;
    // The flags are cleared first so that nothing raised earlier is pending when the traps go on.
    // A division by zero or an invalid operation then stops the program at the spot, even if its
    // result would never reach a stored field. The traps are switched off before any assertion
    // runs.
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_DIVBYZERO | FE_INVALID);
    const int32_t status = load_version(k, 2);
    fedisableexcept(FE_DIVBYZERO | FE_INVALID);
    ASSERT_EQ(status, 0);
    for (int32_t c = 1; c <= 3; ++c)
        for (int32_t v = 1; v <= 8; ++v) EXPECT_TRUE(std::isfinite(kalo.comp_value(c, v))) << c << "," << v;
    // No defined quotient: R and k keep their values.
    EXPECT_EQ(kalo.comp_value(1, 2), 0.0f);
    // A k that cannot be computed is not replaced by 0 or infinity: the 0.7 set above stays.
    EXPECT_EQ(kalo.comp_value(1, 4), 0.7f);
    EXPECT_EQ(kalo.comp_value(2, 2), 0.0f);
    // Component 2 does have a defined sum: R_si and R are 0 and R_se is now 0.08, so k is computed
    // as 12.5.
    EXPECT_FLOAT_EQ(kalo.comp_value(2, 4), 1.0f / 0.08f);
    EXPECT_EQ(kalo.comp_value(3, 2), 0.0f);
    EXPECT_EQ(kalo.comp_value(3, 4), 0.7f);
}

// ---- Writing and a new calculation ---------------------------------------------

TEST_F(Workfile, WriterRefusesCountsOutsideTheirTables) {
    for (int32_t word : {1, 10, 11, 14, 37}) {
        SCOPED_TRACE(word);
        kalo = sample();
        // Word 1 is tried just above its table of 50, the other counts below zero.
        kalo.word(word) = word == 1 ? 51 : -1;
        int32_t status = 0;
        const Bytes bytes = save(status);
        EXPECT_EQ(status, kWorkfileBadData);
        // Not even the header byte may be written, so the counts have to be checked before the
        // first output.
        EXPECT_TRUE(bytes.empty());
    }
    int32_t status = 0;
    Klns(kUnit, status);
    EXPECT_EQ(status, iostat::unit_not_open);
}

TEST_F(Workfile, NewCalculationDefaults) {
    kalo = sample();
    // Every word starts from a value that no default uses, so the loop below proves that each of
    // the 100 words is set.
    kalo.word.fill(9);
    kalo.real(80) = 5.0f;
    kalo.real(81) = 6.0f;
    Klndat();
    // view() compares the exact 12 characters with their trailing blanks, since the plain
    // comparison used elsewhere accepts the name without them.
    EXPECT_EQ(kalo.mask_file(1).view(), "KLNMAS.MSK  ");
    EXPECT_EQ(kalo.mask_file(2).view(), "KLNAUS.MSK  ");
    EXPECT_EQ(kalo.mask_file(3).view(), "KLNERR.MSK  ");
    for (int32_t w = 1; w <= 100; ++w) {
        int32_t expected = 0;
        if (w == 12 || w == 13 || w == 14 || w == 31 || w == 33 || w == 34) expected = 1;
        if (w == 16) expected = 0x2;
        if (w == KALO::kWordVersion) expected = kWorkfileVersion;  // current coding
        EXPECT_EQ(kalo.word(w), expected) << w;
    }
    EXPECT_EQ(kalo.real(80), 0.0f);
    EXPECT_EQ(kalo.real(81), 0.0f);
    for (int32_t i = 1; i <= 6; ++i) EXPECT_TRUE(kalo.text_line(i).blank());
    // The one area-sheet row in use is an empty row.
    EXPECT_EQ(kalo.area_kind(1), 1);
    EXPECT_EQ(kalo.area_value(1, 4), 0.0f);
    EXPECT_TRUE(kalo.area_text(1).blank());
}

}  // namespace
