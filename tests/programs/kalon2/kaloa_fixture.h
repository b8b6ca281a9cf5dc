// A position of KALON2 on a scratch drive for the result listing: the
// installed print mask file, the plan folder with the editor-call file, the
// hand-over file, and KALO built by small helpers. run() lets Kaloa write
// the result listing and the form-sheet blocks and gives back both files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "framework/files/layout.h"
#include "framework/files/openan.h"
#include "framework/files/pathtab.h"
#include "framework/files/progend.h"
#include "framework/files/print.h"
#include "framework/files/units.h"
#include "framework/project/handover.h"
#include "framework/screen/rdmsk.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/kalo.h"
#include "incl/klntau.h"
#include "platform/win/codepage.h"
#include "programs/kalon2/kaloa.h"
#include "programs/thermal/workfile.h"
#include "support/bconf.h"
#include "support/files.h"

namespace kaloa_test {

namespace fs = std::filesystem;

inline const fs::path kMaskFile = fs::path(SKD_BUILD_DIR) / "seed" / "install" / "SKELDAU" / "P1W" / "KLNAUS.MSK";
inline const fs::path kSource = fs::path(SKD_FIXTURES).parent_path().parent_path();
inline constexpr int32_t kFormUnit = 30;

template <std::size_t N>
Text<N> dos(std::string_view utf8) {
    return Text<N>(utf8_to_dos(utf8));
}

// The lines of a file written with CR LF.
inline std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < s.size()) {
        std::size_t end = s.find("\r\n", at);
        if (end == std::string::npos) end = s.size();
        out.push_back(s.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

inline std::string rstrip(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A line of pieces at columns (1-based), blank between them.
inline std::string at_columns(std::initializer_list<std::pair<int, std::string_view>> pieces) {
    std::string s;
    for (const auto& [col, text] : pieces) {
        if (s.size() < static_cast<std::size_t>(col - 1)) s.resize(static_cast<std::size_t>(col - 1), ' ');
        s.replace(static_cast<std::size_t>(col - 1), text.size(), text);
    }
    return rstrip(s);
}

// A control record as the print list holds it.
inline std::string record(int32_t mode, int32_t value) { return fmt_line("('\\',I4,I4,I4,A)", mode, value, 1, " "); }

// A layer of a layered component: text, thickness, conductivity, the two
// diffusion values and the catalogue number of its material code (408: a
// ventilated air layer).
struct Layer {
    const char* text;
    float d, lambda, mu1, mu2;
    int32_t number;
    float density = 0.0f;  // kg/m³ in the material code; 0: none given
};

struct Output {
    int32_t status = -1;
    std::vector<std::string> listing;  // trailing blanks dropped
    std::string form;                  // the blocks Kaloa wrote
    // The listing as text, for failure messages.
    std::string text() const {
        std::string t;
        for (const auto& l : listing) t += l + "\n";
        return t;
    }
    bool has(std::string_view line) const {
        for (const auto& l : listing)
            if (l == line) return true;
        return false;
    }
    std::size_t index(std::string_view line, std::size_t from = 0) const {
        for (std::size_t i = from; i < listing.size(); ++i)
            if (listing[i] == line) return i;
        return std::string::npos;
    }
};

class KaloaTest : public ::testing::Test {
protected:
    void SetUp() override {
        close_all_units();
        throw_on_exit();
        kalo.reset();
        klntau.reset();
        compos.reset();
        fs::copy_file(kMaskFile, drive_.root() / "KLNAUS.MSK", fs::copy_options::overwrite_existing);
        fs::create_directories(drive_.root() / "SKELDAU" / "W1" / "D1");
        set_path_entry(2, "C:\\SKELDAU\\W1\\D1\\");
        set_path_entry(4, "C:\\");
        set_path_entry(8, "C:\\");
        testfiles::spit(drive_.root() / "SKELDAU" / "cpr00000.000",
                        "$NAME:             Haus Berg\r\n$PFAD:             W1\\\r\n");
        ASSERT_TRUE(testfiles::copy_bconf_640x350(kSource / "data" / "BCONF", drive_.root() / "bconf"));
        RdmskHooks reader;
        reader.wait_event = [this] { ++missing_masks_; };
        set_rdmsk_hooks(std::move(reader));
        compos.number = 7;
        compos.name = Text<16>("WAND NORD");
        write_handover();
        Klndat();
        kalo.word(KALO::kWordPrintLast) = 1;
        kalo.word(KALO::kWordNormalTemps) = 1;
    }
    void TearDown() override {
        close_all_units();
        set_rdmsk_hooks({});
        comdru.list_unit = comdru.default_list_unit;
    }

    void write_handover() {
        testfiles::spit(drive_.root() / "arbi", "");
        ASSERT_EQ(handover_write(unit_handover, compos, 2), 0);
    }

    // Stores KALO as the work file and loads it again, as KALON2 gets it.
    void reload() {
        int32_t flag = 0, status = 0;
        Openan(unit_step_files, flag, 4, "ARB1", open_unknown, form_unformatted, access_sequential, 0, 4, 0);
        Klns(unit_step_files, status);
        ASSERT_EQ(status, 0);
        Closan(unit_step_files, flag);
        kalo.reset();
        Openan(unit_step_files, flag, 4, "ARB1", open_old, form_unformatted, access_sequential, 0, 4, 0);
        Klnl(unit_step_files, status);
        ASSERT_EQ(status, 0);
        Closan(unit_step_files, flag);
    }

    Output run() {
        comdru.list_unit = unit_list;
        fs::remove(drive_.root() / "liste");
        fs::remove(drive_.root() / "form");
        EXPECT_EQ(open_unit(unit_list, drive_.root() / "liste", OpenStatus::Unknown, Form::Formatted,
                            Access::Sequential, 0),
                  0);
        EXPECT_EQ(open_unit(kFormUnit, drive_.root() / "form", OpenStatus::New, Form::Formatted, Access::Sequential, 0),
                  0);
        begin_form(kFormUnit);
        Output out;
        try {
            Kaloa(unit_list, out.status, kFormUnit);
        } catch (const ProgramExit& e) {
            ADD_FAILURE() << "the program ended with " << e.code;
        }
        close_unit(unit_list);
        close_unit(kFormUnit);
        for (const std::string& l : lines_of(testfiles::slurp(drive_.root() / "liste"))) out.listing.push_back(rstrip(l));
        out.form = testfiles::slurp(drive_.root() / "form");
        return out;
    }

    // What the form-sheet data file holds before the results' blocks.
    virtual void begin_form(int32_t /*unit*/) {}

    // Mask line l of mask m of the print mask file, trailing blanks dropped.
    std::string mask_line(int32_t m, int32_t l) {
        rdmsk(Text<12>("KLNAUS.MSK"), m);
        return rstrip(msktxt(l).str().substr(0, 66));
    }

public:
    // ---- building the position ----------------------------------------------
    void add_component(int32_t c) { kalo.word(KALO::kWordComponents) = std::max(kalo.word(KALO::kWordComponents), c); }

    void window(int32_t c, std::string_view name, float k, float g, float orient, float z = 1.0f) {
        add_component(c);
        kalo.comp_name(c) = dos<23>(name);
        kalo.kind_flags(c) = KALO::kKindDefined | KALO::kKindWindow;
        kalo.type_bits(c) = KALO::type_bit(KALO::kTypeTransparent);
        kalo.layer_count(c) = 1;
        kalo.layer_value(c, 1, KALO::kLvWindowK) = k;
        kalo.layer_value(c, 1, KALO::kLvWindowG) = g;
        kalo.layer_value(c, 1, KALO::kLvWindowOrient) = orient;
        kalo.layer_value(c, 1, KALO::kLvWindowArea) = 2.0f;
        kalo.comp_value(c, KALO::kK) = k;
        kalo.comp_value(c, KALO::kRField) = z;
    }
    // A component of layers in stored order, marked with the condensation
    // flags; the side temperatures put layer 1 inside when the type bits hold
    // the layer-order bit.
    void layered(int32_t c, std::string_view name, const std::vector<Layer>& layers, uint8_t flags, int32_t types) {
        add_component(c);
        kalo.comp_name(c) = dos<23>(name);
        kalo.kind_flags(c) = KALO::kKindDefined | ((types & 0x80) != 0 ? KALO::kKindCeiling : KALO::kKindWall);
        kalo.type_bits(c) = types;
        kalo.side_temp(c, 1) = 20;
        kalo.side_temp(c, 2) = -10;
        kalo.cond_flags(c) = flags;
        kalo.layer_count(c) = static_cast<int32_t>(layers.size());
        float r = 0.0f;
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const int32_t j = static_cast<int32_t>(i) + 1;
            const Layer& l = layers[i];
            kalo.layer_text(c, j) = dos<25>(l.text);
            const int32_t kind = l.number == 408 ? 10 : 1;
            kalo.material_code(c, j) =
                Text<27>(l.density > 0.0f ? fmt_line("(A3,F5.0,A3,A2,I2,3I4)", "", l.density, "", "  ", kind, l.number, 0, 0)
                                          : fmt_line("(A11,A2,I2,3I4)", "", "  ", kind, l.number, 0, 0));
            kalo.layer_value(c, j, KALO::kLvLambda) = l.lambda;
            kalo.layer_value(c, j, KALO::kLvThickness) = l.d;
            kalo.layer_value(c, j, KALO::kLvR) = l.d / l.lambda;
            kalo.vapour(c, j, 1) = l.mu1;
            kalo.vapour(c, j, 2) = l.mu2;
            r += l.d / l.lambda;
        }
        kalo.comp_value(c, KALO::kRsi) = 0.13f;
        kalo.comp_value(c, KALO::kR) = r;
        kalo.comp_value(c, KALO::kRse) = 0.04f;
        kalo.comp_value(c, KALO::kK) = 1.0f / (0.17f + r);
    }
    void opaque(int32_t c, std::string_view name, float k, int32_t type = 1) {
        add_component(c);
        kalo.comp_name(c) = dos<23>(name);
        kalo.kind_flags(c) = KALO::kKindDefined | KALO::kKindWall | KALO::kKindNoLayers;
        kalo.type_bits(c) = KALO::type_bit(type);
        kalo.comp_value(c, KALO::kK) = k;
    }
    void surface(int32_t i, int32_t c, int32_t type, int32_t orient, float area, std::string_view text, float f = 1.0f,
                 int32_t cls = 1) {
        kalo.word(KALO::kWordSurfaces) = std::max(kalo.word(KALO::kWordSurfaces), i);
        kalo.surf_word(i, KALO::kSurfComponent) = c;
        kalo.surf_word(i, KALO::kSurfType) = type;
        kalo.surf_word(i, KALO::kSurfClass) = cls;
        kalo.surf_word(i, KALO::kSurfOrient) = orient;
        kalo.surf_value(i, 1) = area;
        kalo.surf_value(i, 3) = f;
        kalo.surf_text(i) = dos<15>(text);
    }
    void facade_row(int32_t f, int32_t c, int32_t number, int32_t kind, float area) {
        kalo.word(KALO::kWordFacades) = std::max(kalo.word(KALO::kWordFacades), f);
        kalo.facade_int(f, 1) = static_cast<int16_t>(c);
        kalo.facade_int(f, 2) = static_cast<int16_t>(number);
        kalo.facade_int(f, 3) = static_cast<int16_t>(kind);
        kalo.facade_int(f, 4) = 1;
        kalo.facade_value(f, 3) = area;
    }

protected:
    testfiles::ScratchDrive drive_;
    int32_t missing_masks_ = 0;
};

}  // namespace kaloa_test
