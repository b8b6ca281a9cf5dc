// The input-data listing (Kaloi, Kaloi1) byte for byte: each case builds a
// position, stores it as the work file "ARB1", lets Kaloi load and list it,
// and compares the body with the bytes that kaloi_reference.py renders from
// the installed print mask file and the values of the loaded position.
//
// The reference takes the results of the component rules (permitted k,
// minimum insulation) from the values file: the rules have tests of their
// own; the reference checks the layout.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/files/layout.h"
#include "framework/files/openan.h"
#include "framework/files/pathtab.h"
#include "framework/files/print.h"
#include "framework/files/units.h"
#include "framework/plot/metread.h"
#include "framework/project/posstore.h"
#include "framework/screen/rdmsk.h"
#include "incl/commal.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/kalo.h"
#include "platform/win/codepage.h"
#include "programs/thermal_screen/kaloi.h"
#include "programs/thermal/rules.h"
#include "programs/thermal/workfile.h"
#include "support/bconf.h"
#include "support/files.h"

// Fills the global KALO position, stores it as ARB1, clears the memory, runs Kaloi into a print
// list and compares the result with the text a Python script renders from a dump of the same
// position. The builders (wall, window, surface, demo_position) write straight into globals, so
// order matters: reset and Klndat, then the demo data, then a case's changes, then store. The
// fixture's expect_listing_as_reference drives that chain for the layout cases. The other tests
// read the list themselves, for the head records, dashes for values that cannot be computed,
// unusable work files, incomplete mask files and the drawing files of sketches.
extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kMaskFile = fs::path(SKD_BUILD_DIR) / "seed" / "install" / "SKELDAU" / "P1W" / "KLNAUS.MSK";
const fs::path kReference = fs::path(SKD_FIXTURES) / ".." / "programs" / "kalon1" / "kaloi_reference.py";
// parent_path works on the text of the path, so this goes two names up. A trailing slash in
// SKD_FIXTURES would use up one of the two steps.
const fs::path kSource = fs::path(SKD_FIXTURES).parent_path().parent_path();
// The record that separates the head of the listing from its body. Comparisons with the reference
// begin right after it; the head has a test of its own.
const std::string kBodyStart = "\\  26   0   1 \r\n";

// Hexadecimal notation carries the exact binary value, so the reference formats the same float and
// not a decimal rounding of it; 0.5, for instance, can print as 0x1p-1. NaN and infinity get fixed
// spellings, which leaves no sign or payload of a NaN in the text.
std::string hex(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", static_cast<double>(v));
    return buf;
}

// The values of the loaded position, as the reference reads them.
class ValuesFile {
public:
    void put(const std::string& key, int32_t v) { out_ += key + " = " + std::to_string(v) + "\n"; }
    void put(const std::string& key, float v) { out_ += key + " = " + hex(v) + "\n"; }
    // There is an opening quote but no closing one: the text runs to the end of the line, so
    // trailing blanks survive and a quote inside needs no escape. A line break inside the text
    // would break the format.
    void put(const std::string& key, std::string_view text) { out_ += key + " = '" + std::string(text) + "\n"; }
    const std::string& text() const { return out_; }

private:
    std::string out_;
};

// A text of the program in the DOS code page.
template <std::size_t N>
Text<N> dos(std::string_view utf8) {
    // The conversion comes before the text is put into its N characters: an umlaut takes two bytes
    // in UTF-8 but one in the DOS code page, and the columns count the latter.
    return Text<N>(utf8_to_dos(utf8));
}

// The name and its indexes are joined with blanks: key("cv", {3, 7}) gives "cv 3 7".
std::string key(const char* name, std::initializer_list<int32_t> index) {
    std::string k = name;
    for (int32_t i : index) k += " " + std::to_string(i);
    return k;
}

// counter: the position's output counter before the listing, from which
// its drawing files are numbered.
std::string values_of_kalo(int32_t counter) {
    ValuesFile f;
    f.put("plan", compos.number);
    f.put("counter", counter);
    for (int32_t k = 1; k <= KALO::kWords; ++k) f.put(key("word", {k}), kalo.word(k));
    for (int32_t k = 1; k <= KALO::kReals; ++k) f.put(key("real", {k}), kalo.real(k));
    // Indexes run from 1, and the count word is forced into the table's range: -3 writes no
    // component and 70 writes 50. The loops over surfaces, volumes and area rows below guard their
    // counts the same way.
    for (int32_t c = 1; c <= std::clamp(kalo.word(1), 0, 50); ++c) {
        f.put(key("kind", {c}), kalo.kind_flags(c));
        f.put(key("sub_kind", {c}), static_cast<int32_t>(kalo.sub_kind(c)));
        f.put(key("type_bits", {c}), kalo.type_bits(c));
        f.put(key("name", {c}), kalo.comp_name(c).view());
        f.put(key("layers", {c}), kalo.layer_count(c));
        f.put(key("flag3", {c}), kalo.flag3(c));
        f.put(key("boundary", {c}), static_cast<int32_t>(kalo.boundary_layer(c)));
        f.put(key("split", {c}), kalo.split_layer(c));
        for (int32_t i = 1; i <= 2; ++i) {
            f.put(key("side", {c, i}), kalo.side_temp(c, i));
            f.put(key("zone", {c, i}), kalo.zone_layer(c, i));
            f.put(key("ctext", {c, i}), kalo.comp_text(c, i).view());
        }
        for (int32_t k = 1; k <= KALO::kCompValues; ++k) f.put(key("cv", {c, k}), kalo.comp_value(c, k));
        for (int32_t k = 1; k <= KALO::kInsertValues; ++k) f.put(key("ins", {c, k}), kalo.insert_value(c, k));
        // All kLayers slots are written, whatever layer_count says, so the dump also shows what
        // stands in slots not in use.
        for (int32_t j = 1; j <= KALO::kLayers; ++j) {
            f.put(key("ltext", {c, j}), kalo.layer_text(c, j).view());
            f.put(key("code", {c, j}), kalo.material_code(c, j).view());
            for (int32_t k = 1; k <= KALO::kLayerValues; ++k) f.put(key("lv", {c, j, k}), kalo.layer_value(c, j, k));
        }
        // The rules' results.
        const int32_t n = checked_layer_count(c);
        int32_t error = 0, ins = 0, layer = 0, fixed = 0;
        float k = 0, mass = 0, r_sum = 0, r_req = 0;
        // One k and one mass run through the calls that follow, so each result has to be written
        // under its own key before the next call can replace it. The mass found here is also what
        // the first Kpflma call is given.
        Kpkzul(c, error, n, k, ins, layer, mass, r_sum, r_req);
        f.put(key("kz_err", {c}), error);
        f.put(key("kz_k", {c}), k);
        f.put(key("kz_ins", {c}), ins);
        f.put(key("kz_layer", {c}), layer);
        f.put(key("kz_mass", {c}), mass);
        f.put(key("kz_rsum", {c}), r_sum);
        f.put(key("kz_rreq", {c}), r_req);
        Kpflma(c, mass, fixed, k, n, 1);
        f.put(key("fl1_k", {c}), k);
        f.put(key("fl1_fixed", {c}), fixed);
        // The second call differs in its last argument. Its mass and k are the ones kept: the mass
        // is written at once, while the k may still pass through the two rules below before it is
        // written as "kp".
        Kpflma(c, mass, fixed, k, n, 0);
        f.put(key("kp_mass", {c}), mass);
        // Components of type 10 skip both rules and keep the k of Kpflma. The two conditions are
        // independent: with words 23 and 24 both 1, Kpaltb runs second and has the last say on k.
        if (kalo.word(23) == 1 && !kalo.has_type(c, 10)) Kpvere(c, error, k);
        if (kalo.word(24) == 1 && !kalo.has_type(c, 10)) Kpaltb(c, error, k);
        f.put(key("kp", {c}), k);
    }
    for (int32_t i = 1; i <= std::clamp(kalo.word(10), 0, 200); ++i) {
        for (int32_t k = 1; k <= KALO::kSurfWords; ++k) f.put(key("sw", {i, k}), kalo.surf_word(i, k));
        for (int32_t k = 1; k <= KALO::kSurfValues; ++k) f.put(key("sv", {i, k}), kalo.surf_value(i, k));
        f.put(key("stext", {i}), kalo.surf_text(i).view());
    }
    for (int32_t i = 1; i <= std::clamp(kalo.word(11), 0, 100); ++i) {
        f.put(key("vkind", {i}), static_cast<int32_t>(kalo.vol_kind(i)));
        for (int32_t k = 1; k <= KALO::kVolValues; ++k) f.put(key("vv", {i, k}), kalo.vol_value(i, k));
        f.put(key("vtext", {i}), kalo.vol_text(i).view());
    }
    for (int32_t a = 1; a <= std::clamp(kalo.word(14), 0, 300); ++a) {
        f.put(key("akind", {a}), static_cast<int32_t>(kalo.area_kind(a)));
        for (int32_t k = 1; k <= KALO::kAreaValues; ++k) f.put(key("av", {a, k}), kalo.area_value(a, k));
        f.put(key("atext", {a}), kalo.area_text(a).view());
    }
    return f.text();
}

// A layer: text, material code, kind value, lambda, d, R.
void layer(int32_t c, int32_t j, std::string_view text, std::string_view code, float kind, float lambda, float d,
           float r) {
    kalo.layer_text(c, j) = dos<25>(text);
    kalo.material_code(c, j) = dos<27>(code);
    kalo.layer_value(c, j, KALO::kLvKind) = kind;
    kalo.layer_value(c, j, KALO::kLvLambda) = lambda;
    kalo.layer_value(c, j, KALO::kLvThickness) = d;
    kalo.layer_value(c, j, KALO::kLvR) = r;
}

// A material code: the 11-character text, characters 12 and 13, the group
// (14-15) and the three catalogue numbers (16-27).
std::string code(std::string_view text, int32_t group, int32_t line, const char* flags = "  ") {
    std::string t(text);
    // resize pads a short text with blanks and cuts a long one, so the later fields keep their
    // columns. The format adds up to 11 + 2 + 2 + 3 * 4 = 27 characters; code("   1800", 7, 12)
    // gives the text padded to 11, two blanks, " 7", "  12", "   0" and "   0".
    t.resize(11, ' ');
    return fmt_line("(A11,A2,I2,3I4)", t, std::string(flags), group, line, 0, 0);
}

// An outer wall of three layers, a group-10 air layer among them.
void wall(int32_t c, std::string_view name) {
    kalo.comp_name(c) = dos<23>(name);
    kalo.kind_flags(c) = KALO::kKindDefined | KALO::kKindWall;
    kalo.type_bits(c) = KALO::kTypeOrder | KALO::type_bit(1);
    kalo.sub_kind(c) = 1;
    kalo.side_temp(c, 1) = 20;
    kalo.side_temp(c, 2) = -10;
    kalo.layer_count(c) = 5;
    layer(c, 1, "Kalkgipsputz", code("   1400", 0, 0), 0, 0.7f, 0.015f, 0.021f);
    layer(c, 2, "Kalksandstein", code("   1800", 7, 12), 0, 0.99f, 0.24f, 0.242f);
    layer(c, 3, "Mineralfaser", code("     30", 5, 3), 0, 0.04f, 0.12f, 3.0f);
    layer(c, 4, "Luftschicht", code("", 10, 406), 0, 0.5f, 0.04f, 0.17f);
    layer(c, 5, "Wärmedämmputz", code("    350", 0, 0), 1, 0.07f, 0.03f, 0.4f);
    kalo.comp_value(c, KALO::kRsi) = 0.13f;
    // The sum of the R values of layers 1 to 4: 0.021 + 0.242 + 3.0 + 0.17 = 3.433. Layer 5, the
    // one with kind value 1, is not in it. The figure is entered by hand, so a case that changes a
    // layer does not change it.
    kalo.comp_value(c, KALO::kR) = 3.433f;
    kalo.comp_value(c, KALO::kRse) = 0.04f;
    // 1 / (0.13 + 3.433 + 0.04) is about 0.2775, entered here as 0.277. Cases that need another k
    // set this value directly.
    kalo.comp_value(c, KALO::kK) = 0.277f;
}

// A window has a single layer that carries k, g, orientation and area in place of lambda,
// thickness and R. Its k is stored twice, in the layer and in the component values, so a case that
// changes one of them has to consider the other.
void window(int32_t c, std::string_view name, float k, float g, float orient) {
    kalo.comp_name(c) = dos<23>(name);
    kalo.kind_flags(c) = KALO::kKindDefined | KALO::kKindWindow;
    kalo.type_bits(c) = KALO::type_bit(KALO::kTypeTransparent);
    kalo.layer_count(c) = 1;
    kalo.layer_text(c, 1) = dos<25>("Isolierverglasung");
    kalo.layer_value(c, 1, KALO::kLvWindowK) = k;
    kalo.layer_value(c, 1, KALO::kLvWindowG) = g;
    kalo.layer_value(c, 1, KALO::kLvWindowOrient) = orient;
    kalo.layer_value(c, 1, KALO::kLvWindowArea) = 12.5f;
    kalo.comp_value(c, KALO::kK) = k;
    kalo.comp_value(c, KALO::kRField) = 0.85f;
}

// Surface i points to component c by its number. The caller must also raise word 10, since this
// function does not count the surfaces.
void surface(int32_t i, int32_t c, int32_t type, int32_t cls, int32_t orient, float area, std::string_view text) {
    kalo.surf_word(i, KALO::kSurfComponent) = c;
    kalo.surf_word(i, KALO::kSurfType) = type;
    kalo.surf_word(i, KALO::kSurfClass) = cls;
    kalo.surf_word(i, KALO::kSurfOrient) = orient;
    kalo.surf_value(i, 1) = area;
    kalo.surf_text(i) = dos<15>(text);
}

// Gives a test a scratch drive C: with mask file, plan folder and screen configuration, plus the
// steps store, list and reference. The position itself is process-wide, not a member, so SetUp
// resets it and the helpers communicate through it. gtest builds a new fixture object for each
// test, hence a new drive and a count of 0.
class KaloiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Units outlive a test, so those still open are closed before the new drive is put to use.
        close_all_units();
        kalo.reset();
        compos.reset();
        commal.program_number = dos<5>("Q.407");
        // The tests work on a copy, because one of them overwrites KLNAUS.MSK with incomplete
        // versions and the installed file has to stay as it is.
        fs::copy_file(kMaskFile, drive_.root() / "KLNAUS.MSK", fs::copy_options::overwrite_existing);
        Pfads(4, 3, Text<80>("C:\\"));
        // The sketches' drawing files: position 7's plan folder, and the
        // screen configuration the plot start reads.
        compos.number = 7;
        fs::create_directories(drive_.root() / "PLAN");
        set_path_entry(2, "C:\\PLAN\\");
        set_path_entry(8, "C:\\");
        ASSERT_TRUE(testfiles::copy_bconf_640x350(kSource / "data" / "BCONF", drive_.root() / "bconf"));
        RdmskHooks reader;
        // The hook counts where the mask reader would wait for an event, so a report cannot hold
        // up the test. Tests with a complete mask file expect the count to stay 0.
        reader.wait_event = [this] { ++missing_masks_; };
        set_rdmsk_hooks(std::move(reader));
        Klndat();
    }
    void TearDown() override {
        close_all_units();
        // The installed hook captures this fixture's pointer and must be gone before the object is
        // destroyed.
        set_rdmsk_hooks({});
        // list() redirects the print list to unit_list; a later test must find the default again.
        comdru.list_unit = comdru.default_list_unit;
    }

    // Stores KALO as the work file.
    void store() {
        int32_t flag = 0, status = 0;
        Openan(unit_step_files, flag, 4, "ARB1", open_unknown, form_unformatted, access_sequential, 0, 4, 0);
        Klns(unit_step_files, status);
        // An ASSERT in a helper leaves the helper, not the test that called it: after a failure
        // here the caller goes on, and the unit stays open until TearDown.
        ASSERT_EQ(status, 0);
        Closan(unit_step_files, flag);
    }

    // Runs Kaloi into a fresh print list and returns what it wrote.
    std::string list(int32_t& status) {
        comdru.list_unit = unit_list;
        // Several tests list more than once on the same drive. Since the file is opened with
        // status Unknown, an earlier list would otherwise still be there.
        fs::remove(drive_.root() / "liste");
        EXPECT_EQ(open_unit(unit_list, drive_.root() / "liste", OpenStatus::Unknown, Form::Formatted,
                            Access::Sequential, 0),
                  0);
        Kaloi(0, status);
        // The file is closed before it is read, so that output still held by the unit reaches the
        // disk.
        close_unit(unit_list);
        return testfiles::slurp(drive_.root() / "liste");
    }

    // What the reference renders from the position as Kaloi loaded it.
    std::string reference(int32_t counter) {
        // The dump is taken from KALO as it is at this moment, so this function belongs after
        // list(), when memory holds what Kaloi loaded. Collecting the values also runs the
        // component rules on that position.
        testfiles::spit(drive_.root() / "values", values_of_kalo(counter));
        // An argument vector, so that no path of the checkout is read by a shell.
        std::vector<std::string> args{"python3", kReference.string(), kMaskFile.string(),
                                      (drive_.root() / "values").string(), (drive_.root() / "expected").string()};
        std::vector<char*> argv;
        // The pointers lead into the strings of args, which must therefore not grow or change
        // until the process has been started. The closing null marks the end of the vector.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        // If the start fails, st stays -1. In Linux's encoding that does not count as a normal
        // exit, so the check of the exit status below fails too, without a wait for a process that
        // does not exist.
        int st = -1;
        const bool started = posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) == 0;
        EXPECT_TRUE(started) << "python3";
        if (started) {
            // The script writes the expected text as it runs, so the file may be read only after
            // the process has ended.
            EXPECT_EQ(waitpid(pid, &st, 0), pid);
        }
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << kReference;
        return testfiles::slurp(drive_.root() / "expected");
    }

    // Stores KALO, lists it, and compares the body with the reference.
    void expect_listing_as_reference() {
        store();
        // The position as the loader gives it back.
        int32_t flag = 0, load = 0;
        // The file is read back with Klnl to learn what a load really yields. This result, not the
        // memory before storing, is what the position after Kaloi has to equal.
        Openan(unit_step_files, flag, 4, "ARB1", open_old, form_unformatted, access_sequential, 0, 4, 0);
        Klnl(unit_step_files, load);
        Closan(unit_step_files, flag);
        ASSERT_EQ(load, 0);
        const KALO stored = kalo;
        // Clearing memory makes sure that the listing lives on the file: if Kaloi did not load it,
        // the comparison with stored below would fail.
        kalo.reset();
        // The counter has to be read before list(), because the listing raises it for the sketches
        // it numbers; the reference needs the value from which the numbering started.
        const int32_t counter = compos.ints[0];
        int32_t status = -1;
        const std::string out = list(status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(kalo == stored) << "the listing lists the position it loads";
        const auto at = out.find(kBodyStart);
        ASSERT_NE(at, std::string::npos) << out;
        const std::string body = out.substr(at + kBodyStart.size());
        const std::string expected = reference(counter);
        // gtest evaluates the streamed message just when the comparison fails, so first_difference
        // does not run on equal texts.
        EXPECT_EQ(body, expected) << first_difference(body, expected);
        EXPECT_EQ(missing_masks_, 0);
        // Checked apart from the comparison, since a reference that printed the same words would
        // let them pass.
        for (const std::string_view bad : {"NaN", "Inf"}) EXPECT_EQ(body.find(bad), std::string::npos) << bad;
    }

    // Finds the first differing byte and shows both texts from the start of that line, at most 90
    // bytes of each. For "ab\ncd" and "ab\ncx" the difference is at byte 4, the line starts at 3,
    // and the message shows "cd" and "cx".
    static std::string first_difference(const std::string& a, const std::string& b) {
        std::size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
        const std::size_t from = a.rfind('\n', i) == std::string::npos ? 0 : a.rfind('\n', i) + 1;
        return "at byte " + std::to_string(i) + "\n got:      " + a.substr(from, 90) +
               "\n expected: " + b.substr(from, 90);
    }

    testfiles::ScratchDrive drive_;
    int32_t missing_masks_ = 0;
};

TEST_F(KaloiTest, HeadRecordsAndDescriptionBlock) {
    store();
    int32_t status = -1;
    const std::string out = list(status);
    EXPECT_EQ(status, 0);
    rdmsk(Text<12>("KLNAUS.MSK"), 10);
    const std::string title = msktxt(1).str().substr(0, 28);
    // rfind with position 0 can match at the very start and nowhere else, so this asks whether the
    // list begins with the two records. The last number in a record's head is the length of its
    // text: 28 for the title, 5 for "Q.407".
    ASSERT_EQ(out.rfind("\\  20   0  28" + title + "\r\n\\  21   0   5Q.407\r\n", 0), 0u) << out;

    // The description block between them and (26, 0) is the print unit's.
    ASSERT_EQ(open_unit(unit_list, drive_.root() / "potxa", OpenStatus::Unknown, Form::Formatted, Access::Sequential,
                        0),
              0);
    comdru.list_unit = unit_list;
    int32_t io = -1;
    Potxa(io, 0, 1, 28, title);
    close_unit(unit_list);
    const std::string block = testfiles::slurp(drive_.root() / "potxa");
    // The bytes before the description block: two line ends of 2, two record heads of 13, the
    // title of 28 and the program number of 5, together 63. The substring also takes in the start
    // of the body, which proves that nothing stands between the block and it.
    const std::size_t head = 2 * 2 + 13 * 2 + 28 + 5;
    EXPECT_EQ(out.substr(head, block.size() + kBodyStart.size()), block + kBodyStart);
}

// Each case changes the demo position; every listing must match the
// reference byte for byte.
struct Case {
    const char* what;
    // Runs after demo_position and changes the globals in place, so it states just what differs
    // from the demo.
    std::function<void()> set;
};

void demo_position() {
    kalo.word(1) = 3;
    wall(1, "Außenwand Wohnraum");
    window(2, "Fenster Süd", 1.6f, 0.62f, 2);
    // A ceiling given by its values alone.
    kalo.comp_name(3) = dos<23>("Kellerdecke");
    kalo.kind_flags(3) = KALO::kKindDefined | KALO::kKindCeiling | KALO::kKindNoLayers;
    kalo.type_bits(3) = KALO::kTypeOrder | KALO::type_bit(7);
    kalo.comp_value(3, KALO::kRsi) = 0.17f;
    kalo.comp_value(3, KALO::kR) = 1.8f;
    kalo.comp_value(3, KALO::kRse) = 0.17f;
    kalo.comp_value(3, KALO::kK) = 0.463f;
    kalo.comp_value(3, KALO::kMass) = 350.0f;

    kalo.word(10) = 4;
    surface(1, 1, 1, 1, 3, 120.5f, "Wand Nord Süd X");
    surface(2, 2, 5, 2, 5, 998.0f, "Fenster Süd");
    surface(3, 3, 7, 3, 9, 999.5f, "Kellerdecke");
    surface(4, 1, 1, 4, 7, 0.0f, "Giebel");
    kalo.word(14) = 4;
    // Area rows belong to a surface by first row and row count: surface 1 owns rows 1 and 2,
    // surface 4 rows 3 and 4. Word 14 has to cover the last row in use.
    kalo.surf_word(1, KALO::kSurfFirstRow) = 1;
    kalo.surf_word(1, KALO::kSurfRows) = 2;
    kalo.surf_word(4, KALO::kSurfFirstRow) = 3;
    kalo.surf_word(4, KALO::kSurfRows) = 2;
    const uint8_t kinds[4] = {2, 11, 4, 13};
    for (int32_t a = 1; a <= 4; ++a) {
        kalo.area_kind(a) = kinds[a - 1];
        kalo.area_text(a) = dos<20>("Teilfläche " + std::to_string(a));
        kalo.area_value(a, 1) = 4.25f * static_cast<float>(a);
        kalo.area_value(a, 2) = 2.5f;
        kalo.area_value(a, 3) = 1.0f;
        // The product of the three values before it: 4.25 * 2.5 * 1.0 = 10.625 for row 1, 8.5 *
        // 2.5 * 1.0 = 21.25 for row 2. Nothing recalculates it here.
        kalo.area_value(a, 4) = 10.625f * static_cast<float>(a);
    }
    kalo.word(11) = 2;
    kalo.vol_kind(1) = 2;
    kalo.vol_text(1) = dos<20>("Erdgeschoss mit Flur");
    kalo.vol_value(1, 1) = 12.0f;
    kalo.vol_value(1, 2) = 9.5f;
    kalo.vol_value(1, 3) = 2.75f;
    // 12.0 * 9.5 * 2.75 = 313.5. Volume 2 below sets its fourth value alone and has no dimensions.
    kalo.vol_value(1, 4) = 313.5f;
    kalo.vol_value(1, 5) = 1.0f;
    kalo.vol_kind(2) = 1;
    kalo.vol_text(2) = dos<20>("Dachgeschoss");
    kalo.vol_value(2, 4) = 123456.0f;
}

TEST_F(KaloiTest, ListingMatchesTheReference) {
    const std::vector<Case> cases{
        {"the demo position", [] {}},
        {"no components, no surfaces",
         [] {
             kalo.word(1) = 0;
             kalo.word(10) = 0;
             // One area row is left in the count although no surface remains to own it.
             kalo.word(14) = 1;
         }},
        {"a large area switches every area to F6.1",
         [] {
             // The largest area of the demo is 999.5, so this value of exactly 1000 and the next
             // one are the first to go beyond it.
             kalo.surf_value(1, 1) = 1000.0f;
             kalo.surf_value(2, 1) = 12345.0f;
         }},
        {"low internal temperatures, type 10 and window options",
         [] {
             kalo.word(13) = 0;
             kalo.type_bits(3) |= KALO::type_bit(10);
             kalo.word(2) = 0;
         }},
        {"options of the balance",
         [] {
             kalo.word(12) = 1;
             kalo.word(17) = 1;
             kalo.real(29) = 80.0f;
             kalo.word(6) = 1;
             kalo.word(4) = 1;
             kalo.word(2) = 1;
             kalo.word(20) = 1;
             kalo.word(22) = 1;
         }},
        {"ventilation reductions after the system",
         [] {
             kalo.word(17) = 1;
             kalo.real(29) = 3.6f;
             kalo.word(19) = 1;
         }},
        {"simplified method with mean window k and area and volume",
         [] {
             kalo.word(23) = 1;
             kalo.real(76) = 1.35f;
             kalo.word(35) = 1;
             kalo.real(80) = 420.0f;
             kalo.real(81) = 860.0f;
             kalo.word(34) = 1;
             kalo.layer_value(1, 2, KALO::kLvThickness) = 0.49f;
             kalo.layer_value(1, 2, KALO::kLvLambda) = 0.18f;
             kalo.comp_value(1, KALO::kK) = 0.6f;
         }},
        {"simplified method: the solar factor is the window's own, 0 without type 5",
         [] {
             kalo.word(23) = 1;
             kalo.word(1) = 5;
             window(4, "Dachfenster", 1.4f, 0.6f, 0);
             // This has to follow window(), which sets the transparent type. The plain assignment
             // replaces the type bits, where |= would keep the old one as well.
             kalo.type_bits(4) = KALO::type_bit(6);
             window(5, "Fenster West", 1.4f, 0.6f, 1);
             kalo.layer_value(2, 1, KALO::kLvWindowOrient) = 7;
         }},
        {"simplified method with a volume of 0",
         [] {
             kalo.word(23) = 1;
             kalo.word(35) = 1;
             kalo.real(80) = 420.0f;
             // The volume is the divisor of A/V: 420 / 860 gives about 0.49 in the earlier case,
             // while here there is no quotient to print.
             kalo.real(81) = 0.0f;
             kalo.real(76) = 0.5f;
         }},
        {"alteration with the window option and the window-area notes",
         [] {
             kalo.word(24) = 1;
             kalo.word(2) = 1;
             kalo.real(17) = 4.5f;
             kalo.real(11) = 30.25f;
             kalo.real(32) = 0.00005f;
             kalo.sub_kind(1) = 3;
         }},
        {"alteration on low temperatures, sub-kinds 4 and 21",
         [] {
             kalo.word(24) = 1;
             kalo.word(13) = 0;
             kalo.sub_kind(1) = 4;
             kalo.sub_kind(3) = 21;
         }},
        {"sub-kinds without a text of their own and 31 to 36",
         [] {
             kalo.sub_kind(1) = 37;
             kalo.sub_kind(3) = 33;
             kalo.type_bits(3) = KALO::kTypeOrder | KALO::type_bit(10);
         }},
        {"boundary layer, ventilated air layer, layer order and the partial-k flag",
         [] {
             kalo.boundary_layer(1) = 3;
             kalo.material_code(1, 4) = dos<27>(code("", 10, 408));
             kalo.type_bits(1) &= ~KALO::kTypeOrder;
             kalo.kind_flags(1) |= KALO::kKindPartialK;
             kalo.split_layer(1) = 2;
             kalo.comp_value(1, KALO::kValue5) = 0.412f;
             kalo.kind_flags(2) |= KALO::kKindPartialK;
         }},
        {"a k above the permitted one",
         [] {
             kalo.comp_value(1, KALO::kK) = 2.9f;
             kalo.layer_value(1, 3, KALO::kLvR) = 0.05f;
             kalo.comp_value(3, KALO::kK) = 1.7f;
         }},
        {"a two-part roof with inserts and a sketch",
         [] {
             // Assigned and not added, so the wall flag set by demo_position is gone and the
             // component counts as a ceiling with a sketch.
             kalo.kind_flags(1) = KALO::kKindDefined | KALO::kKindCeiling | KALO::kKindSketch;
             kalo.word(31) = 1;
             kalo.type_bits(1) = KALO::kTypeOrder | KALO::type_bit(KALO::kTypeRoof);
             kalo.flag3(1) = KALO::kF3TwoPart | KALO::kF3Insert1 | KALO::kF3AirCounts;
             kalo.zone_layer(1, 1) = 2;
             kalo.zone_layer(1, 2) = 3;
             kalo.comp_text(1, 1) = dos<30>("Sparren 8/16 Nadelholz, e=0,75");
             kalo.comp_text(1, 2) = dos<30>("nicht da");
             // Squares make the ten values differ from one another (0.01, 0.04, 0.09 up to 1.00),
             // so two exchanged fields show up in the comparison.
             for (int32_t k = 1; k <= 10; ++k) kalo.insert_value(1, k) = 0.01f * static_cast<float>(k * k);
             kalo.comp_value(1, KALO::kRField) = 3.1f;
             kalo.comp_value(1, KALO::kRse) = 0.08f;
         }},
        {"a two-part wall with the second insert only",
         [] {
             kalo.flag3(1) = KALO::kF3TwoPart | KALO::kF3Insert2;
             kalo.zone_layer(1, 1) = 3;
             kalo.zone_layer(1, 2) = 3;
             kalo.comp_text(1, 2) = dos<30>("Ständer 6/12");
             kalo.insert_value(1, 6) = 0.625f;
             kalo.insert_value(1, 10) = 1.2f;
         }},
        {"rows of every code and values too wide for their fields",
         [] {
             kalo.word(14) = 8;
             // Surface 4 starts at row 3, so six rows take it to row 8, the new count in word 14.
             kalo.surf_word(4, KALO::kSurfRows) = 6;
             // 0 and 99 stand beside the codes used elsewhere, to cover rows whose code is out of
             // the ordinary.
             const uint8_t kinds[8] = {1, 2, 3, 4, 12, 14, 0, 99};
             for (int32_t a = 1; a <= 8; ++a) {
                 kalo.area_kind(a) = kinds[a - 1];
                 kalo.area_text(a) = dos<20>("Zeile " + std::to_string(a));
                 kalo.area_value(a, 1) = 1.5f;
                 kalo.area_value(a, 2) = 123456.0f;
                 kalo.area_value(a, 3) = -0.004f;
                 kalo.area_value(a, 4) = a == 8 ? 99999.0f : 9999.5f;
             }
             kalo.surf_value(2, 1) = 123456.0f;
             kalo.layer_value(1, 3, KALO::kLvR) = 1234.5f;
             kalo.comp_value(1, KALO::kRsi) = -1.0e30f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same state: without the reset and the defaults of Klndat,
        // words set by an earlier case would leak into the next one.
        kalo.reset();
        Klndat();
        demo_position();
        c.set();
        expect_listing_as_reference();
        // Cleared for the next case, so that a report is charged to the case that caused it.
        missing_masks_ = 0;
    }
}

TEST_F(KaloiTest, ValuesThatCannotBeComputedShowDashes) {
    demo_position();
    // A/V over a volume of 0, and values of a damaged file that are not
    // numbers.
    kalo.word(23) = 1;
    kalo.word(35) = 1;
    kalo.real(80) = 420.0f;
    kalo.real(81) = 0.0f;
    kalo.comp_value(1, KALO::kR) = NAN;
    kalo.comp_value(1, KALO::kK) = INFINITY;
    store();
    // What the list shows must come from the file, so the damaged values also have to survive
    // storing and loading.
    kalo.reset();
    int32_t status = -1;
    const std::string out = list(status);
    EXPECT_EQ(status, 0);
    for (const char* bad : {"NaN", "Inf"}) EXPECT_EQ(out.find(bad), std::string::npos) << bad;
    // Builds the expected line from the mask itself: line l of the mask with width dashes from
    // column col on, counted from 1. For (132, 4, 33, 8) these are columns 33 to 40. The first 66
    // columns must then appear in the list, followed by a line end.
    const auto expect_line = [&](int32_t mask, int32_t l, int32_t col, int32_t width) {
        rdmsk(Text<12>("KLNAUS.MSK"), mask);
        Text<80> line = msktxt(l);
        line.set_slice(col, col + width - 1, std::string(width, '-'));
        EXPECT_NE(out.find(std::string(line.slice(1, 66)) + "\r\n"), std::string::npos) << line.view();
    };
    expect_line(132, 4, 33, 8);
    expect_line(132, 5, 33, 8);
    expect_line(11, 15, 17, 7);
    expect_line(11, 8, 17, 7);
}

TEST_F(KaloiTest, ListsExactlyTheWorkFileItLoads) {
    // Another position's data in memory never reaches the listing.
    demo_position();
    const KALO other = kalo;
    struct Mode {
        const char* what;
        std::function<void(const fs::path&)> make;
        int32_t status;
        // Tells the two accepted outcomes apart: a missing or empty file starts a new calculation
        // with status 0, while a broken one is refused.
        bool new_calculation;
    };
    const std::vector<Mode> modes{
        {"missing work file", [](const fs::path& p) { fs::remove(p); }, 0, true},
        {"empty work file", [](const fs::path& p) { testfiles::spit(p, ""); }, 0, true},
        {"broken work file", [](const fs::path& p) { testfiles::spit(p, std::string("\x0b\x00\x00\x00garbage", 11)); },
         kKaloiRefused, false},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.what);
        // Puts the foreign position back into memory for every mode, since the mode before may
        // have replaced it.
        kalo = other;
        m.make(drive_.root() / "ARB1");
        int32_t status = -1;
        const std::string out = list(status);
        EXPECT_EQ(status, m.status) << out;
        if (m.new_calculation) {
            KALO fresh;
            fresh.reset();
            kalo.work_text = fresh.work_text;
            EXPECT_EQ(kalo.word(1), 0);
            EXPECT_EQ(kalo.word(10), 0);
            EXPECT_EQ(out.find("Wohnraum"), std::string::npos);
            EXPECT_NE(out.find(kBodyStart), std::string::npos);
        } else {
            // A refusal has no side effects: nothing is printed and the position in memory stays
            // as it was.
            EXPECT_TRUE(out.empty()) << out;
            EXPECT_TRUE(kalo == other);
        }
    }
}

// The print mask file with one mask of the listing missing, or with a mask
// cut to its first text line (which the mask reader reports): the listing
// goes on with what it has and reads nothing beyond a mask's lines.
TEST_F(KaloiTest, APrintMaskFileThatLacksMasksOrLinesListsAllTheSame) {
    const std::string file = testfiles::slurp(kMaskFile);
    // The mask blocks: each from its "#" line to the next.
    std::vector<std::string> blocks;
    for (std::size_t at = 0; at < file.size();) {
        const std::size_t next = file.find("\r\n#\r\n", at + 1);
        // The line end before a "#" goes to the block in front of it, so a block starts with "#"
        // itself and joining the blocks in order gives back the file.
        const std::size_t end = next == std::string::npos ? file.size() : next + 2;
        blocks.push_back(file.substr(at, end - at));
        at = end;
    }
    const auto number_of = [](const std::string& b) {
        // Text that does not start with a "#" line, such as a heading in front of the first mask,
        // gets -1. That matches no mask in the list below, so it is kept.
        return b.rfind("#\r\n", 0) == 0 ? std::atoi(b.c_str() + 3) : -1;
    };
    for (const int32_t m : {10, 11, 12, 13, 22, 30, 40, 50, 111, 112, 113, 114, 120, 123, 132}) {
        for (const bool cut : {false, true}) {
            SCOPED_TRACE(std::to_string(m) + (cut ? " cut to one line" : " missing"));
            std::string changed;
            bool found = false;
            for (const std::string& b : blocks) {
                if (number_of(b) != m) {
                    changed += b;
                    continue;
                }
                found = true;
                if (!cut) continue;
                // "#", the number line, the picture line, the frame line and
                // the first text line.
                std::size_t at = 0;
                for (int i = 0; i < 5 && at != std::string::npos; ++i) at = b.find("\r\n", at) + 2;
                changed += b.substr(0, at);
            }
            // Guards the list of numbers: a mask not found in the file would leave it unchanged,
            // and the test would pass without having tried anything.
            ASSERT_TRUE(found);
            testfiles::spit(drive_.root() / "KLNAUS.MSK", changed);
            demo_position();
            store();
            kalo.reset();
            int32_t status = -1;
            const std::string out = list(status);
            EXPECT_EQ(status, 0);
            EXPECT_NE(out.find(kBodyStart), std::string::npos);
        }
    }
}

TEST_F(KaloiTest, SketchesGoIntoNumberedDrawingFilesPlacedByTheirRecords) {
    demo_position();
    // The wall and the ceiling get the flag and the window does not, so component 3 has to receive
    // the second drawing and not the third.
    kalo.kind_flags(1) |= KALO::kKindSketch;
    kalo.kind_flags(3) |= KALO::kKindSketch;
    kalo.word(31) = 1;
    store();
    int32_t status = -1;
    const std::string out = list(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(missing_masks_, 0);
    const auto records = [](const std::string& name) {
        // The last record gives the length of the name, 11 for "dat0007.101". The name holds plan
        // number 7 in four digits, and the extension goes up by one with each sketch.
        return "\\  27  15  1180 6 8 24 0\r\n\\  27   5  151 24 79 1 25 80\r\n\\  27  99   1 \r\n"
               "\\  24  24   1 \r\n\\  25   0  11" + name + "\r\n";
    };
    // The wall and the ceiling without layers, in the order listed.
    const auto wall_at = out.find(records("dat0007.101"));
    const auto ceiling_at = out.find(records("dat0007.102"));
    ASSERT_NE(wall_at, std::string::npos) << out;
    ASSERT_NE(ceiling_at, std::string::npos) << out;
    EXPECT_LT(wall_at, ceiling_at);
    EXPECT_EQ(compos.ints[0], 2);
    rdmsk(Text<12>("KLNAUS.MSK"), 22);
    const std::string title = msktxt(1).str().substr(0, 37);
    // Each drawing is titled from mask 22 with its number, above the box of
    // its kind: the wall's box (20, 20, 200, 120), the ceiling's (20, 35, 200, 110).
    const struct {
        const char* file;
        const char* number;
        // The expected height of the title. Reading the boxes as x, y, width and height, it lies
        // 15 above their upper edge: 20 + 120 + 15 = 155 and 35 + 110 + 15 = 160.
        float top;
    } drawings[] = {{"dat0007.101", " 1", 155.0F}, {"dat0007.102", " 3", 160.0F}};
    for (const auto& d : drawings) {
        SCOPED_TRACE(d.file);
        Metafile m;
        ASSERT_EQ(metafile_read(std::string("C:\\PLAN\\") + d.file, m), 0);
        EXPECT_EQ(m.end, MetaEnd::complete);
        const auto text = std::find_if(m.records.begin(), m.records.end(), [](const MetaRecord& r) { return r.opcode == 8; });
        ASSERT_NE(text, m.records.end());
        ASSERT_GE(text->text.size(), 39u);
        EXPECT_EQ(text->text.substr(0, 37), title);
        // The two columns after the title hold the component's number and not that of the drawing,
        // which is why the second drawing shows 3.
        EXPECT_EQ(text->text.substr(37, 2), d.number);
        // The place of a text is set by the record just before it, here opcode 4 with x and y in
        // its first two values.
        const MetaRecord& move = *(text - 1);
        EXPECT_EQ(move.opcode, 4);
        EXPECT_FLOAT_EQ(move.v[0], 50.0F);
        EXPECT_FLOAT_EQ(move.v[1], d.top);
    }
}

}  // namespace
