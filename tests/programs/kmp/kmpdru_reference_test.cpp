// The print list of the database byte for byte against
// kmp_listing_reference.py, which renders it from the installed print mask
// file and the bytes of the pair with a formatter of its own: walls with
// every kind of layer line and both notes, a layer range with inserts on
// both sides, a partial k, a type without a permitted k, a roof, a window,
// with and without the sketches. What the ordinance's rules give (permitted
// k, area mass) is handed to the renderer; the rules are tested on their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/files/pathtab.h"
#include "framework/files/progend.h"
#include "incl/compos.h"
#include "kmp_fixture.h"
#include "programs/kmp/kmpdru.h"
#include "programs/thermal/rules.h"
#include "support/compare.h"

namespace kmp_test {
namespace {

const fs::path kReference = fs::path(SKD_FIXTURES) / ".." / "programs" / "kmp" / "kmp_listing_reference.py";

struct Layer {
    const char* text;
    std::array<float, 4> v;  // kind, lambda, thickness, R
    const char* code;
    std::array<float, 2> mu;
    bool vapour = true;
};

// A material code: the first 11 characters, character 12 ("1" own
// material), then characters 13 on.
std::string code(const char* head, char own, const char* tail = "") {
    std::string c = std::string(head).substr(0, 11);
    c.resize(11, ' ');
    return c + own + tail;
}

class PrintReference : public KmpTest {
protected:
    void SetUp() override {
        KmpTest::SetUp();
        print_files();
        fs::create_directories(drive_.root() / "PLAN");
        Pfads(2, 8, Text<80>("C:\\PLAN\\"));
    }

    static void add(ComponentKind kind, ComponentIndexFile r, const std::vector<Layer>& layers) {
        r.layers = static_cast<int32_t>(layers.size());
        std::vector<uint8_t> index(ComponentIndexFile::kRecord), data(ComponentDataFile::kRecord * layers.size());
        r.encode(std::span<uint8_t, ComponentIndexFile::kRecord>(index.data(), ComponentIndexFile::kRecord));
        for (std::size_t j = 0; j < layers.size(); ++j) {
            ComponentDataFile d;
            d.text = Text<25>(layers[j].text);
            d.value = layers[j].v;
            d.material = Text<27>(layers[j].code);
            d.vapour = layers[j].mu;
            d.has_vapour = layers[j].vapour;
            d.encode(std::span<uint8_t, ComponentDataFile::kRecord>(data.data() + j * ComponentDataFile::kRecord,
                                                                    ComponentDataFile::kRecord));
        }
        ASSERT_EQ(append_record(kFolderC, kind, index, data), 0) << r.name.view();
    }
    static ComponentIndexFile entry(const char* name, int32_t types, float k, float r, float rsi, float rse) {
        ComponentIndexFile e;
        e.name = Text<23>(name);
        e.type_bits = types;
        e.k = k;
        e.r = r;
        e.rsi = rsi;
        e.rse = rse;
        e.side_temp = {200, -100};
        return e;
    }

    void walls() {
        ASSERT_EQ(create_pair(kFolderC, ComponentKind::walls), 0);
        const int32_t wall = KALO::type_bit(1) | KALO::kTypeOrder;
        // Every kind of layer line: an own material, a catalogue air layer
        // (no lambda, note B), a layer given by its R (no lambda, no
        // thickness), a layer without R (note A) and without diffusion values.
        ComponentIndexFile a = entry("AUSSENWAND", wall, 0.456F, 1.9F, 0.13F, 0.04F);
        a.sub_kind = 2;
        add(ComponentKind::walls, a,
            {{"Kalkzementputz", {0, 0.87F, 0.015F, 0.0172F}, code("KALKPUTZ", '1', " 2000").c_str(), {15, 35}},
             {"Luftschicht", {0, 0.2F, 0.04F, 0.17F}, code("LUFT", ' ', " 10 408").c_str(), {1, 1}},
             {"Daemmplatte nach R", {1, 0.04F, 0.1F, 2.5F}, code("DAEMMUNG", '1').c_str(), {20, 50}},
             {"Dampfsperre", {0, 0.2F, 0.0002F, 0.0F}, code("FOLIE", '1').c_str(), {0, 0}, false}});
        // A layer range with an insert on either side; a layer of no
        // thickness leaves out the diffusion table.
        ComponentIndexFile g = entry("GEFACHWAND", KALO::type_bit(1), 0.38F, 2.4F, 0.13F, 0.08F);
        g.range_word = KALO::kF3TwoPart | KALO::kF3Insert1 | KALO::kF3Insert2 | KALO::kF3AirCounts;
        g.range_layer = {1, 2};
        g.value6 = 2.75F;
        g.supplementary = {0.06F, 0.16F, 0.625F, 0.13F, 0.08F, 0.12F, 0.5F, 0.2F, 0.16F, 1.1F};
        g.text = {Text<30>("SPARREN 6/16   NADELHOLZ"), Text<30>("PFOSTEN 8/12   EICHE")};
        g.side_temp = {-100, 200};
        add(ComponentKind::walls, g,
            {{"Holzschalung", {0, 0.13F, 0.024F, 0.185F}, code("SCHALUNG", '1').c_str(), {40, 40}},
             {"Mineralfaser", {0, 0.04F, 0.0F, 0.0F}, code("MINERAL", '1').c_str(), {1, 1}}});
        // A partial k, the layer order reversed, the warmer side second.
        ComponentIndexFile p = entry("TEIL-K", KALO::type_bit(2), 1.25F, 0.62F, 0.13F, 0.04F);
        p.partial_k = 1;
        p.split_layer = 1;
        p.value5 = 0.5F;
        p.side_temp = {-100, 200};
        add(ComponentKind::walls, p,
            {{"Mauerwerk", {0, 0.99F, 0.24F, 0.242F}, code("MAUER", '1').c_str(), {5, 10}},
             {"Innenputz", {0, 0.7F, 0.015F, 0.021F}, code("PUTZ", '1').c_str(), {10, 10}}});
        // Type 10 outside the sub-kinds 31 to 36 has no permitted k; sub-kind
        // 40 takes line 24 of the type texts.
        ComponentIndexFile t = entry("TRENNWAND", KALO::type_bit(10) | KALO::kTypeOrder, 3.1F, 0.15F, 0.13F, 0.13F);
        t.sub_kind = 40;
        add(ComponentKind::walls, t, {{"Gipskarton", {0, 0.21F, 0.0125F, 0.06F}, code("GIPS", '1').c_str(), {8, 8}}});
    }
    void roofs() {
        ASSERT_EQ(create_pair(kFolderC, ComponentKind::ceilings), 0);
        ComponentIndexFile d = entry("STEILDACH", KALO::type_bit(6) | KALO::kTypeOrder, 0.3F, 3.1F, 0.13F, 0.04F);
        d.sub_kind = 12;
        add(ComponentKind::ceilings, d,
            {{"Gipskarton", {0, 0.21F, 0.0125F, 0.06F}, code("GIPS", '1').c_str(), {8, 8}},
             {"Mineralfaser", {0, 0.04F, 0.12F, 3.0F}, code("MINERAL", '1').c_str(), {1, 1}}});
    }
    void windows() {
        ASSERT_EQ(create_pair(kFolderC, ComponentKind::windows), 0);
        ComponentIndexFile w = entry("FENSTER SUED", KALO::type_bit(5), 2.6F, 0.0F, 0.13F, 0.04F);
        w.value6 = 0.62F;
        add(ComponentKind::windows, w, {{"Isolierglas 4/12/4", {1.4F, 0.75F, 2.0F, 0.0F}, "", {0, 0}}});
        ComponentIndexFile p = entry("FENSTER TEIL-K", KALO::type_bit(5), 1.3F, 0.0F, 0.13F, 0.04F);
        p.partial_k = 1;
        add(ComponentKind::windows, p, {{"Waermeschutzglas", {1.1F, 0.6F, 1.5F, 0.0F}, "", {0, 0}}});
    }

    // What the rules give for each entry of the pair, as Kmpdru1 loads it.
    static std::string rules(ComponentKind kind) {
        std::vector<ComponentIndexFile> entries;
        EXPECT_EQ(list_entries(kFolderC, kind, entries), 0);
        std::string out;
        char buf[200];
        kalo.word(1) = 1;
        kalo.word(KALO::kWordNormalTemps) = 1;
        for (std::size_t e = 1; e <= entries.size(); ++e) {
            EXPECT_EQ(read_into_row(kFolderC, kind, static_cast<int32_t>(e), 1), 0);
            int32_t fixed = 0;
            float perm = 0.0F, mass = 0.0F;
            const int32_t n = kalo.layer_count(1);
            if (kind == ComponentKind::windows) {
                int32_t ins = 0, reached = 0;
                float r_sum = 0.0F, r_req = 0.0F;
                Kpkzul(1, fixed, n, perm, ins, reached, mass, r_sum, r_req);
            } else {
                Kpflma(1, mass, fixed, perm, n, 1);
            }
            std::string name;
            for (unsigned char ch : kalo.comp_name(1).view()) {
                std::snprintf(buf, sizeof buf, "%02x", ch);
                name += buf;
            }
            std::snprintf(buf, sizeof buf, " perm %a\n", static_cast<double>(perm));
            out += name + buf;
            std::snprintf(buf, sizeof buf, " fixed %d\n", fixed);
            out += name + buf;
            std::snprintf(buf, sizeof buf, " mass %a\n", static_cast<double>(kalo.comp_value(1, KALO::kMass)));
            out += name + buf;
        }
        return out;
    }

    void expect_as_reference(ComponentKind kind, int32_t option) {
        const std::string given = rules(kind);
        int32_t st = 0;
        const Text<9> index(kind == ComponentKind::walls ? "KLNW1.$$$" : kind == ComponentKind::ceilings ? "KLND1.$$$" : "KLNF1.$$$");
        Kmprout(index, st);
        ASSERT_GT(kmp_table().n, 0);
        for (int32_t k = 1; k <= kmp_table().n; ++k) mark({k});
        fs::remove_all(drive_.root() / "PLAN");
        fs::create_directories(drive_.root() / "PLAN");
        // The drawing files are numbered on from the position's output
        // counter.
        compos.ints[0] = 0;
        const auto k = static_cast<int32_t>(kind);
        run_screen("", {}, [&] {
            try {
                Kmpdru(k, 1, option, Text<5>("4.10a"));
            } catch (const ProgramExit&) {
            }
        });
        // The sketches take the numbered drawing files in turn, each beside
        // the print list; the plan folder keeps its own.
        std::string drawings;
        const int32_t sketches = option == 1 && kind != ComponentKind::windows ? kmp_table().n : 0;
        for (int32_t s = 0; s < sketches; ++s) {
            char name[32];
            std::snprintf(name, sizeof name, "dat0000.%03d", 101 + s);
            drawings += std::string(name) + "\n";
            EXPECT_TRUE(fs::exists(drive_.root() / name)) << name;
        }
        EXPECT_TRUE(fs::is_empty(drive_.root() / "PLAN"));
        const fs::path folder = drive_.root() / "SKELDAU" / "P14";
        const std::string pair = std::string(index.view().substr(0, 4));
        testfiles::spit(drive_.root() / "rules", given);
        testfiles::spit(drive_.root() / "drawings", drawings);
        ASSERT_TRUE(testfiles::run_python({kReference.string(), (thermal_screen_test::kWorkFolder / "KLNAUS.MSK").string(),
                                           (folder / (pair + "1.$$$")).string(), (folder / (pair + "2.$$$")).string(),
                                           std::to_string(k), std::to_string(option), (drive_.root() / "rules").string(),
                                           (drive_.root() / "drawings").string(), (drive_.root() / "expected").string()}))
            << kReference;
        testfiles::expect_same_listing(testfiles::slurp(drive_.root() / "DRUCK.LST"),
                                       testfiles::slurp(drive_.root() / "expected"));
        expect_nothing_missing();
    }
};

TEST_F(PrintReference, WallsWithAndWithoutTheSketches) {
    walls();
    for (const int32_t option : {1, 0}) {
        SCOPED_TRACE(option);
        expect_as_reference(ComponentKind::walls, option);
    }
}

TEST_F(PrintReference, ARoofWithItsSketch) {
    roofs();
    expect_as_reference(ComponentKind::ceilings, 1);
}

TEST_F(PrintReference, Windows) {
    windows();
    expect_as_reference(ComponentKind::windows, 1);
}

}  // namespace
}  // namespace kmp_test
