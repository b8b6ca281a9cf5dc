// The material catalogue: the catalogue the build makes, walked path by path
// through the reader, with the lines the layer editor relies on; a small
// catalogue for the shapes of the tree, the sharing rule, the defaults and
// damaged lines; the opening in the program folder of an installation.
#include "programs/kalon1/kaloch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/files/layout.h"
#include "framework/files/pathtab.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "framework/project/install.h"
#include "platform/win/codepage.h"
#include "programs/thermal/rules.h"
#include "support/files.h"
#include "kaloch_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSeed = fs::path(SKD_BUILD_DIR) / "seed";
const fs::path kBuilt = kSeed / "install" / "SKELDAU" / "P1" / "KALOCH.$$$";
const Text<27> kEmptyCode("              0   0   0   0");

Kaloch built() {
    Kaloch cat;
    EXPECT_EQ(Kaloch::open_file(kBuilt, cat), 0) << "build the target skd_kaloch_file: " << kBuilt;
    return cat;
}

// A layer after the choice of material m on path p, from an empty layer.
struct Layer {
    Text<27> code = kEmptyCode;
    Text<25> text;
    float lambda = 0.0f;
    float mu1 = 0.0f;
    float mu2 = 0.0f;
};

Layer taken(const KalochPath& p, const KalochMaterial& m, const Text<27>& code = kEmptyCode) {
    Layer l;
    l.code = code;
    kaloch_take(p, m, l.code, l.text, l.lambda, l.mu1, l.mu2);
    return l;
}

std::string text_of(const Kaloch& cat, int32_t line) {
    KalochEntry e;
    EXPECT_EQ(cat.entry(line, e), 0) << "line " << line;
    return dos_to_utf8(e.text.trimmed());
}

// Every path of the built catalogue: a path of the tree, a material with
// usable values, reached once; every list with shown texts the choice can
// tell apart; a code written from the path leads back to it.
TEST(KalochBuilt, EveryPathIsAMaterialTheChoiceCanReach) {
    const Kaloch cat = built();
    std::set<int32_t> materials;
    std::map<int32_t, int32_t> group_of;
    const int32_t st = cat.walk([&](const KalochPath& p) {
        EXPECT_EQ(cat.check(p), 0) << p.g << " " << p.e2 << " " << p.e3 << " " << p.m;
        EXPECT_TRUE(materials.insert(p.m).second) << "line " << p.m << " reached twice";
        group_of[p.m] = p.g;
        KalochMaterial m;
        EXPECT_EQ(cat.material(p.m, m), 0);
        if (p.g == kKalochAirGroup) {
            EXPECT_EQ(m.lambda, 0.0f) << p.m;
        } else {
            EXPECT_GT(m.lambda, 0.0f) << p.m;
        }
        EXPECT_GE(m.mu1, 1.0f) << p.m;
        EXPECT_LE(m.mu1, m.mu2) << p.m;
        EXPECT_LT(m.mu2, 1.0e7f) << p.m;
        EXPECT_FALSE(m.layer_text.blank()) << p.m;
        EXPECT_EQ(m.flag, ' ') << p.m;
        EXPECT_EQ(m.text(12), ' ') << p.m;
        // The code of a chosen material opens the choice on the same path.
        const Text<27> code = taken(p, m).code;
        KalochPath back;
        EXPECT_EQ(kaloch_start(cat, code, back), 0);
        EXPECT_EQ(back, p) << p.m;
        EXPECT_EQ(kaloch_code_path(code), p);
        return true;
    });
    EXPECT_EQ(st, 0);
    EXPECT_GE(materials.size() - 3, 150u) << "real materials besides the three air layers";

    // Each list: the entries the walk went through, with distinct shown
    // texts, and a choice of any entry descends to a path.
    int32_t count = 0;
    int32_t first = 0;
    ASSERT_EQ(cat.groups(count, first), 0);
    struct Open {
        int32_t parent;    // the entry whose children these are, 0 for the groups
        KalochKind kind;   // its kind
        KalochPath above;  // the path down to it
    };
    std::vector<Open> todo{{0, KalochKind::groups, {}}};
    int32_t lists = 0;
    while (!todo.empty()) {
        const Open o = todo.back();
        todo.pop_back();
        int32_t c = count;
        int32_t f = first;
        KalochKind k = KalochKind::groups;
        if (o.parent != 0) {
            KalochEntry e;
            ASSERT_EQ(cat.entry(o.parent, e), 0);
            ASSERT_EQ(cat.children_kind(e, o.kind, k), 0);
            c = e.count;
            f = e.first;
        }
        std::vector<KalochItem> items;
        ASSERT_EQ(cat.list(f, c, k, items), 0) << "list of line " << o.parent;
        ++lists;
        std::set<std::string> shown;
        for (const KalochItem& it : items) {
            const Text<50> s = k == KalochKind::materials ? kaloch_material_shown(it.text, "Rohdichte:", "Lambda:")
                                                          : it.shown;
            EXPECT_TRUE(shown.insert(s.str()).second) << "line " << it.line << " shows the text of another";
            KalochPath p = o.above;
            EXPECT_EQ(cat.descend(static_cast<int32_t>(k), it.line, p), 0) << it.line;
            if (k != KalochKind::materials) {
                KalochPath down = o.above;
                (k == KalochKind::groups ? down.g : k == KalochKind::level2 ? down.e2 : down.e3) = it.line;
                todo.push_back({it.line, k, down});
            }
        }
    }
    EXPECT_GT(lists, 100);
}

// The file itself: DOS code page text lines ended by CR LF, no line wider
// than the 95-character text, no trailing blank.
TEST(KalochBuilt, LinesAreDosTextWithCrLf) {
    const std::string bytes = testfiles::slurp(kBuilt);
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    std::size_t start = 0;
    int32_t n = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = bytes.substr(start, end - start);
        ++n;
        EXPECT_LE(line.size(), kKalochMaxWidth) << n;
        EXPECT_FALSE(line.empty()) << n;
        EXPECT_NE(line.back(), ' ') << n;
        for (const char ch : line) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << n;
        start = end + 2;
    }
    EXPECT_EQ(n, built().line_count());
}

// The lines the layer editor's rules rely on.
TEST(KalochBuilt, FixedLinesHoldWhatTheEditorExpects) {
    const Kaloch cat = built();
    const std::string line1 = cat.raw(1);
    int32_t count = 0;
    int32_t first = 0;
    ASSERT_EQ(cat.groups(count, first), 0);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(first, 2);
    KalochPath def;
    ASSERT_EQ(cat.defaults(def), 0);
    EXPECT_EQ(line1.substr(0, 22), " 9   2" + fmt_line("(4I4)", def.g, def.e2, def.e3, def.m));
    KalochMaterial dm;
    ASSERT_EQ(cat.material(def.m, dm), 0);
    EXPECT_EQ(dos_to_utf8(dm.layer_text.trimmed()), "Kalksandstein 1800");

    // Group 7: wood only, "Holz" and "Holzwerkstoffe" on lines 44 and 45.
    KalochEntry wood;
    ASSERT_EQ(cat.entry(7, wood), 0);
    EXPECT_EQ(text_of(cat, 7), "Holz und Holzwerkstoffe");
    EXPECT_EQ(wood.first, 44);
    EXPECT_EQ(wood.count, 2);
    EXPECT_EQ(text_of(cat, 44).substr(0, 5), "Holz ");
    EXPECT_EQ(text_of(cat, 45).substr(0, 14), "Holzwerkstoffe");
    // A wooden layer's area mass counts twice.
    int32_t wood_paths = 0;
    cat.walk([&](const KalochPath& p) {
        if (p.g == 7) {
            ++wood_paths;
            EXPECT_TRUE(p.e2 == 44 || p.e2 == 45);
        }
        return true;
    });
    EXPECT_GT(wood_paths, 0);

    // Group 10: the air layers, entries 406 to 408, each with its material.
    KalochEntry air;
    ASSERT_EQ(cat.entry(10, air), 0);
    EXPECT_EQ(air.first, kKalochThinAir);
    EXPECT_EQ(air.count, 3);
    EXPECT_NE(text_of(cat, 406).find("lotrecht"), std::string::npos);
    EXPECT_NE(text_of(cat, 408).find("Belüftet"), std::string::npos);
    KalochPath p;
    ASSERT_EQ(cat.defaults(p), 0);
    ASSERT_EQ(cat.descend(1, 10, p), 0);
    EXPECT_EQ(p.e2, 406);
    ASSERT_EQ(cat.descend(2, kKalochVentilated, p), 0);
    EXPECT_EQ(p.e3, 0);
    KalochMaterial m;
    ASSERT_EQ(cat.material(p.m, m), 0);
    const Text<27> code = taken(p, m).code;
    EXPECT_TRUE(is_ventilated_air_layer(code));
    EXPECT_EQ(code.slice(14, 15), "10");
    EXPECT_TRUE(m.density.blank());

    // The minimum thicknesses: materials on lines 340, 341 (15 mm) and 345,
    // 346 (10 mm).
    for (const int32_t line : {340, 341, 345, 346}) EXPECT_EQ(cat.material(line, m), 0) << line;
    ASSERT_EQ(cat.material(340, m), 0);
    EXPECT_EQ(dos_to_utf8(m.layer_text.trimmed()), "Gussasphaltestrich");
    ASSERT_EQ(cat.material(341, m), 0);
    EXPECT_EQ(dos_to_utf8(m.layer_text.trimmed()), "HWL-Platte 15 mm");
    for (const int32_t line : {345, 346}) {
        ASSERT_EQ(cat.material(line, m), 0);
        EXPECT_EQ(dos_to_utf8(m.layer_text.trimmed()), "MS-Platte, Holzwolle") << line;
    }
}

using kaloch_test::entry_line;
using kaloch_test::fixture_lines;
using kaloch_test::join;
using kaloch_test::material_line;

Kaloch fixture(const std::vector<std::string>& lines = fixture_lines()) {
    Kaloch cat;
    EXPECT_EQ(Kaloch::from_bytes(join(lines), cat), 0);
    return cat;
}

TEST(KalochTree, ShapesOfTheTree) {
    const Kaloch cat = fixture();
    std::vector<KalochPath> paths;
    ASSERT_EQ(cat.walk([&](const KalochPath& p) {
        paths.push_back(p);
        return true;
    }),
              0);
    const std::vector<KalochPath> want{{2, 5, 7, 9}, {2, 5, 8, 10}, {2, 6, 0, 14},
                                       {3, 0, 0, 11}, {3, 0, 0, 12}, {4, 0, 0, 13}};
    EXPECT_EQ(paths, want);

    // Choosing at a level puts the first entries of the new lists below it;
    // a group whose first child is a material has no levels 2 and 3.
    struct Choice {
        int32_t level;
        int32_t line;
        KalochPath from;
        KalochPath to;
    };
    for (const Choice& c : std::vector<Choice>{{1, 3, {2, 5, 7, 9}, {3, 0, 0, 11}},
                                               {1, 4, {2, 5, 8, 10}, {4, 0, 0, 13}},
                                               {1, 2, {3, 0, 0, 12}, {2, 5, 7, 9}},
                                               {2, 6, {2, 5, 8, 10}, {2, 6, 0, 14}},
                                               {3, 8, {2, 5, 7, 9}, {2, 5, 8, 10}},
                                               {4, 12, {3, 0, 0, 11}, {3, 0, 0, 12}}}) {
        KalochPath p = c.from;
        EXPECT_EQ(cat.descend(c.level, c.line, p), 0) << c.level << " " << c.line;
        EXPECT_EQ(p, c.to) << c.level << " " << c.line;
    }
    // A line that is not in the level's list changes nothing.
    for (const Choice& c : std::vector<Choice>{{4, 13, {3, 0, 0, 11}, {3, 0, 0, 11}},
                                               {2, 6, {3, 0, 0, 11}, {3, 0, 0, 11}},
                                               {3, 9, {2, 5, 7, 9}, {2, 5, 7, 9}},
                                               {1, 5, {2, 5, 7, 9}, {2, 5, 7, 9}},
                                               {5, 2, {2, 5, 7, 9}, {2, 5, 7, 9}}}) {
        KalochPath p = c.from;
        EXPECT_EQ(cat.descend(c.level, c.line, p), kKalochBroken) << c.level << " " << c.line;
        EXPECT_EQ(p, c.to);
    }
}

TEST(KalochTree, LevelThreeTakesTheStartOfAnEntryAbove) {
    const Kaloch cat = fixture();
    std::vector<KalochItem> items;
    ASSERT_EQ(cat.list(7, 2, KalochKind::level3, items), 0);
    EXPECT_EQ(items[0].shown.trimmed(), "Mauerwerk aus Ziegeln");
    EXPECT_EQ(items[1].shown.trimmed(), "Mauerwerk aus Steinen");
    EXPECT_EQ(items[1].text.slice(1, 10), std::string(10, ' '));
    // The rule holds at level 3 only.
    ASSERT_EQ(cat.list(7, 2, KalochKind::level2, items), 0);
    EXPECT_EQ(items[1].shown.trimmed(), "          aus Steinen");
}

// A code that is no path of the tree opens the choice at the defaults of
// line 1.
TEST(KalochTree, ACodeThatIsNoPathStartsAtTheDefaults) {
    const Kaloch cat = fixture();
    const KalochPath def{2, 5, 7, 9};
    struct Case {
        const char* what;
        std::string tail;  // characters 12-27
        KalochPath start;
    };
    for (const Case& c : std::vector<Case>{
             {"a path", "   3   0   0  12", {3, 0, 0, 12}},
             {"a level-3 path", "   2   5   8  10", {2, 5, 8, 10}},
             {"no catalogue reference", "   0   0   0   0", def},
             {"a material of another list", "   3   0   0  13", def},
             {"a level left out", "   2   0   0   9", def},
             {"a level too many", "   3  11   0  11", def},
             {"past the end", "   2   5   7  99", def},
             {"a group that is no group", "   5   0   0   9", def},
             {"a field that is no number", "   2   5  x7   9", def},
             {"numbered by class", "1  3   0   0  12", def},
         }) {
        Text<27> code(std::string(11, ' ') + c.tail);
        KalochPath p;
        EXPECT_EQ(kaloch_start(cat, code, p), 0) << c.what;
        EXPECT_EQ(p, c.start) << c.what;
    }
}

// The density label is shown when text columns 13-23, the density text,
// are not blank; column 12 does not count.
TEST(KalochTree, DensityLabelFollowsTheDensityColumns) {
    struct Case {
        int col;  // text column set, 0 none
        bool label;
    };
    for (const Case& c : std::vector<Case>{{0, false}, {12, false}, {13, true}, {23, true}, {24, false}}) {
        std::string raw(95, ' ');
        raw.replace(41, 7, "  0.810");
        if (c.col != 0) raw[static_cast<std::size_t>(c.col - 1)] = '9';
        const Text<95> text(raw);
        EXPECT_EQ(kaloch_density_shown(text), c.label) << c.col;
        const Text<50> s = kaloch_material_shown(text, "Rohdichte: ", "Leitfaehigkeit: mehr");
        EXPECT_EQ(s.slice(27, 41), "Leitfaehigkeit:") << c.col;
        EXPECT_EQ(s.slice(2, 12) == "Rohdichte: ", c.label) << c.col;
        EXPECT_EQ(s.slice(42, 48), "  0.810");
    }
}

TEST(KalochTree, ChosenMaterialGoesIntoTheLayer) {
    const Kaloch cat = fixture();
    KalochMaterial m;
    ASSERT_EQ(cat.material(9, m), 0);
    const Layer l = taken({2, 5, 7, 9}, m, Text<27>("0123456789AXYZZZZZZZZZZZZZZ"));
    EXPECT_EQ(l.code, Text<27>("(1800)     X  2   5   7   9")) << "character 12 is kept";
    EXPECT_EQ(l.text, Text<25>("Ziegel 1800"));
    EXPECT_FLOAT_EQ(l.lambda, 0.81f);
    EXPECT_FLOAT_EQ(l.mu1, 5.0f);
    EXPECT_FLOAT_EQ(l.mu2, 10.0f);
}

// The diffusion values of a catalogue layer come from its material line
// only while the layer's λ is that line's.
TEST(KalochTree, DiffusionValuesFollowOnlyTheMatchingMaterial) {
    const Kaloch cat = fixture();
    struct Case {
        const char* what;
        std::string code;
        float lambda;
        bool taken;
    };
    for (const Case& c : std::vector<Case>{
             {"the line's λ", "(1800)       2   5   7   9", 0.81f, true},
             {"within 0.0005", "(1800)       2   5   7   9", 0.8104f, true},
             {"another λ", "(1800)       2   5   7   9", 0.812f, false},
             {"an entry line", "(1800)       2   5   7   7", 0.81f, false},
             {"past the end", "(1800)       2   5   7  99", 0.81f, false},
             {"no group", "(1800)       0   0   0   9", 0.81f, false},
             {"numbered by class", "(1800)     1 2   5   7   9", 0.81f, false},
             {"λ not a number", "(1800)       2   5   7   9", std::nanf(""), false},
         }) {
        float mu1 = 77.0f;
        float mu2 = 88.0f;
        EXPECT_EQ(kaloch_refresh_mu(cat, Text<27>(c.code), c.lambda, mu1, mu2), c.taken) << c.what;
        EXPECT_EQ(mu1, c.taken ? 5.0f : 77.0f) << c.what;
        EXPECT_EQ(mu2, c.taken ? 10.0f : 88.0f) << c.what;
    }
}

// Damaged catalogues: the reader answers -113 for the line it was pointed
// at, the choice starts at the defaults where it can, and nothing reads
// beyond the file.
TEST(KalochTree, DamagedLinesAreRefused) {
    struct Case {
        const char* what;
        std::size_t line;  // 1-based line replaced
        std::string text;
        bool defaults_ok;  // the defaults still form a path
        bool tree_ok = false;  // the walk still goes through
    };
    const std::vector<Case> cases{
        {"group count past the end", 1, "25   2   2   5   7   9", false},
        {"groups beyond line 99", 1, " 3  98   2   5   7   9", false},
        {"defaults past the end", 1, " 3   2   2   5   7 999", false, true},
        {"defaults not numbers", 1, " 3   2   2   5   7  x9", false, true},
        {"defaults on a material of another list", 1, " 3   2   2   5   7  10", false, true},
        {"children past the end", 3, entry_line(2, 14, "Gruppe B"), false},
        {"a list of 26", 3, entry_line(26, 2, "Gruppe B"), false},
        {"a level-3 list of 12", 5, entry_line(12, 2, "Familie A1"), false},
        {"a first child on line 1", 4, entry_line(1, 1, "Gruppe C"), false},
        {"a count that is no number", 2, "x2   5Gruppe A", false},
        {"a negative count", 2, "-2   5Gruppe A", false},
        {"level-3 children that are entries", 7, entry_line(1, 2, "Mauerwerk aus Ziegeln"), false},
        {"sharing from no entry above", 7, entry_line(1, 9, std::string(50, ' ') + " 5 1"), false},
        {"sharing from beyond the list", 8, entry_line(1, 10, std::string(50, ' ') + " 5 2"), false},
        {"sharing not numbers", 8, entry_line(1, 10, std::string(50, ' ') + " a 1"), false},
        {"sharing of more than 50", 8, entry_line(1, 10, std::string(50, ' ') + "51 1"), false},
        {"λ that is no number", 9, material_line("(1800)", 0.81f, "Ziegel", 5, 10).replace(48, 1, "x"), false},
        {"μ of 10^7", 10, material_line("(2000)", 1.1f, "Stein", 5, 10).replace(89, 8, "10000000"), true},
        {"a control byte", 9, material_line("(1800)", 0.81f, std::string("Zie\x01gel"), 5, 10), false},
        {"a tab", 11, "\t" + material_line("(600)", 0.13f, "Holz", 40, 40), true},
        {"a line too wide", 12, material_line("", 0.04f, "Daemmung", 1, 1) + "    x", true},
        {"an entry where a material belongs", 12, entry_line(1, 2, "Daemmung"), true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = fixture_lines();
        lines[c.line - 1] = c.text;
        const Kaloch cat = fixture(lines);
        EXPECT_EQ(cat.walk([](const KalochPath&) { return true; }), c.tree_ok ? 0 : kKalochBroken) << c.what;
        KalochPath p{1, 1, 1, 1};
        const int32_t st = kaloch_start(cat, kEmptyCode, p);
        if (c.defaults_ok) {
            EXPECT_EQ(st, 0) << c.what;
            EXPECT_EQ(p, (KalochPath{2, 5, 7, 9})) << c.what;
        } else {
            EXPECT_EQ(st, kKalochBroken) << c.what;
            EXPECT_EQ(p, (KalochPath{1, 1, 1, 1})) << c.what << ": the path stays";
        }
    }
    // A file cut short, an empty one, one without line ends.
    for (const std::string& bytes : {join(fixture_lines()).substr(0, 200), std::string(), std::string("\n\n\n"),
                                     std::string(5000, 'x')}) {
        Kaloch cat;
        ASSERT_EQ(Kaloch::from_bytes(bytes, cat), 0);
        EXPECT_EQ(cat.walk([](const KalochPath&) { return true; }), kKalochBroken);
        KalochPath p;
        EXPECT_EQ(kaloch_start(cat, kEmptyCode, p), kKalochBroken);
    }
}

TEST(KalochTree, SkipPositionsTheUnitOnALine) {
    std::unique_ptr<RecordFile> f;
    const std::string bytes = join(fixture_lines());
    ASSERT_EQ(RecordFile::open_memory(std::vector<uint8_t>(bytes.begin(), bytes.end()), Form::Formatted,
                                      Access::Sequential, 0, f),
              iostat::ok);
    ASSERT_EQ(attach_unit(21, std::move(f)), 0);
    std::string line;
    for (const int32_t n : {4, 0, -3, 13}) {
        ASSERT_EQ(Kwskip(n, 21), 0);
        ASSERT_EQ(find_unit(21)->read_line(line), iostat::ok);
        EXPECT_EQ(line, fixture_lines()[static_cast<std::size_t>(std::max(n, 0))]) << n;
    }
    EXPECT_EQ(Kwskip(14, 21), 0);
    EXPECT_EQ(Kwskip(15, 21), iostat::end_of_file);
    close_unit(21);
    EXPECT_EQ(Kwskip(1, 21), iostat::unit_not_open);
}

// rzman init lays the catalogue into the program folder and makes the
// empty database folder; the choice opens it there, only reading, and a
// missing catalogue is -37.
TEST(KalochInstalled, OpensInTheProgramFolderOfAnInstallation) {
    testfiles::ScratchDrive drive;
    const fs::path root = drive.root() / "inst";
    ASSERT_TRUE(fs::exists(kSeed / "versv")) << "seed files missing: build the target skd_seed_files";
    const InstallStatus s = install_layout(root, kSeed);
    ASSERT_TRUE(s.ok()) << s.message;
    dos_set_drive('C', root);
    const fs::path file = root / "SKELDAU" / "P1" / "KALOCH.$$$";
    EXPECT_EQ(testfiles::slurp(file), testfiles::slurp(kBuilt));
    ASSERT_TRUE(fs::is_directory(root / "SKELDAU" / "P14"));
    EXPECT_TRUE(fs::is_empty(root / "SKELDAU" / "P14"));

    set_path_entry(kKalochPathIndex, "C:\\SKELDAU\\P1\\");
    Kaloch cat;
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto before = fs::last_write_time(file);
    EXPECT_EQ(Kaloch::open(cat), 0);
    EXPECT_EQ(cat.line_count(), built().line_count());
    EXPECT_EQ(fs::last_write_time(file), before);
    EXPECT_EQ(testfiles::run_unprivileged([&] {
                  Kaloch c;
                  return Kaloch::open(c) == 0 && c.line_count() == cat.line_count() ? 0 : 1;
              }),
              0);
    fs::remove(file);
    EXPECT_EQ(Kaloch::open(cat), kKalochMissing);
    EXPECT_EQ(cat.line_count(), 0);
    EXPECT_FALSE(fs::exists(file)) << "a missing catalogue is not created";
    fs::create_directory(file);
    EXPECT_EQ(Kaloch::open(cat), kKalochMissing);
    set_path_entry(kKalochPathIndex, "");
}

}  // namespace
