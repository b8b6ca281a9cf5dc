// The component database pairs: the bytes every writer puts down, every
// operation on a pair, the pairs that are refused, the lock, and that a
// writer cut off at any file call leaves a pair that reads as before or as
// after.
#include "programs/thermal/kdbase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/files/pathtab.h"
#include "framework/files/units.h"
#include "incl/kalo.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/win/dospath.h"
#include "platform/win/fsys.h"
#include "programs/thermal/rules.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testfiles::slurp_bytes;

// The DOS path of the folder that folder() names on the scratch drive. The database calls get this
// form, while the tests look at the files through folder() and file().
constexpr std::string_view kFolder = "C:\\SKELDAU\\P14\\";
// The wall pair is the file set KLNW1.$$$ (index) and KLNW2.$$$ (layers), so the file names
// spelled out below must change along with this kind.
constexpr auto kWalls = ComponentKind::walls;

// ---- Records built by hand, field by field at their offsets ----------------

void put(Bytes& b, std::size_t at, const void* p, std::size_t n) { std::memcpy(b.data() + at, p, n); }
// Stores the low byte first whatever the host's byte order: -10 becomes F6 FF FF FF. Like the
// other put helpers it writes through put, which checks no bounds, so b must already reach past at
// + 4.
void put_i(Bytes& b, std::size_t at, int32_t v) {
    const uint8_t le[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                           static_cast<uint8_t>(v >> 24)};
    put(b, at, le, 4);
}
// The float's bit pattern is copied, not converted, so a NaN arrives in the record as a NaN.
// ABadPairIsRefusedAndTheRowStays depends on that.
void put_f(Bytes& b, std::size_t at, float f) {
    int32_t v = 0;
    std::memcpy(&v, &f, 4);
    put_i(b, at, v);
}
// Pads with blanks up to width and cuts what is longer, so exactly width bytes are written and the
// next field is never touched.
void put_s(Bytes& b, std::size_t at, std::string_view s, std::size_t width) {
    std::string t(s);
    t.resize(width, ' ');
    put(b, at, t.data(), width);
}

// Component c of KALO: every stored field a value of its own.
void fill_row(int32_t c, std::string_view name, int32_t layers) {
    kalo.comp_name(c) = name;
    kalo.kind_flags(c) = KALO::kKindDefined | KALO::kKindWall | KALO::kKindPartialK;
    kalo.layer_count(c) = layers;
    // The values are multiples of 0.5, 0.25 and 0.125, which a float holds exactly. Rows can
    // therefore be compared with == after a round trip.
    for (int32_t k = 1; k <= 8; ++k) kalo.comp_value(c, k) = 0.5f * static_cast<float>(k);
    kalo.side_temp(c, 1) = 20;
    kalo.side_temp(c, 2) = -10;
    kalo.split_layer(c) = 1;
    kalo.type_bits(c) = KALO::kTypeOrder | KALO::type_bit(1);
    for (int32_t k = 1; k <= 10; ++k) kalo.insert_value(c, k) = 0.25f * static_cast<float>(k);
    kalo.flag3(c) = KALO::kF3AirCounts;
    // A first range layer of 0 is accepted here because flag3 lacks kF3TwoPart. With that flag the
    // same 0 makes the pair bad, as the refused cases below show.
    kalo.zone_layer(c, 1) = 0;
    kalo.zone_layer(c, 2) = layers;
    kalo.comp_text(c, 1) = "Zone A";
    kalo.comp_text(c, 2) = "Zone B";
    // The one value that is not stored as it stands: index_bytes expects a sub_kind of 3 to be
    // written as 1. A test that reads the field back has to set another value first.
    kalo.sub_kind(c) = 3;
    kalo.boundary_layer(c) = static_cast<uint8_t>(layers);
    for (int32_t j = 1; j <= layers; ++j) {
        kalo.layer_text(c, j) = std::string_view("Schicht " + std::to_string(j));
        for (int32_t v = 1; v <= 4; ++v) kalo.layer_value(c, j, v) = static_cast<float>(j) + 0.125f * static_cast<float>(v);
        // Overwrites the j + 0.125 the loop has just put into value 1; values 2 to 4 keep theirs,
        // for layer 2 that is 2.25, 2.375 and 2.5.
        kalo.layer_value(c, j, 1) = 0.0f;
        kalo.material_code(c, j) = "(1800)      1 1 113   0   0";
        // The remainder keeps the pattern within 0 to 6, since a stored 7 is refused. Layer 7
        // would get 0 again.
        kalo.pattern(c, j) = static_cast<uint8_t>(j % 7);
        kalo.vapour(c, j, 1) = 5.0f * static_cast<float>(j);
        kalo.vapour(c, j, 2) = 10.0f * static_cast<float>(j);
    }
}

// The index record fill_row's component is stored as.
Bytes index_bytes(int32_t c, int32_t first) {
    Bytes b(200, 0);
    put_i(b, 0, kalo.layer_count(c));
    put_i(b, 4, first);
    put_s(b, 8, kalo.comp_name(c).view(), 23);
    // The component values are not stored in the order of their numbers: 4 lies at 31, 5 at 51, 6
    // and 7 at 108 and 112, and 1 to 3 at 116 to 124. Value 8, which fill_row sets too, has no
    // place in the record.
    put_f(b, 31, kalo.comp_value(c, 4));
    put_i(b, 35, kalo.side_temp(c, 1));
    put_i(b, 39, kalo.side_temp(c, 2));
    put_i(b, 43, kalo.split_layer(c));
    put_i(b, 47, kalo.type_bits(c));
    put_f(b, 51, kalo.comp_value(c, 5));
    // Ten floats from 55 on: the tenth starts at 55 + 4 * 9 = 91 and ends right before the flag at
    // 95.
    for (int32_t k = 1; k <= 10; ++k) put_f(b, 55 + 4 * static_cast<std::size_t>(k - 1), kalo.insert_value(c, k));
    put_i(b, 95, kalo.flag3(c));
    put_i(b, 99, kalo.zone_layer(c, 1));
    put_i(b, 103, kalo.zone_layer(c, 2));
    b[107] = kalo.has_kind(c, KALO::kKindPartialK) ? 1 : 0;
    put_f(b, 108, kalo.comp_value(c, 6));
    put_f(b, 112, kalo.comp_value(c, 7));
    put_f(b, 116, kalo.comp_value(c, 1));
    put_f(b, 120, kalo.comp_value(c, 2));
    put_f(b, 124, kalo.comp_value(c, 3));
    put_s(b, 128, kalo.comp_text(c, 1).view(), 30);
    put_s(b, 158, kalo.comp_text(c, 2).view(), 30);
    // Marks the entry as one of the current layout. A blank in this byte makes the reader convert
    // the entry, see AnEntryOfTheOlderLayoutIsAdjusted.
    b[188] = '1';
    b[189] = kalo.sub_kind(c) == 3 ? 1 : kalo.sub_kind(c);
    b[190] = kalo.boundary_layer(c);
    put_s(b, 191, "", 9);
    return b;
}

// The layer records of row c one after the other, 100 bytes each, with the fields ending at 77 and
// the rest filled with N. A row without layers gives an empty result, as it adds nothing to the
// layer file.
Bytes data_bytes(int32_t c) {
    Bytes all;
    for (int32_t j = 1; j <= kalo.layer_count(c); ++j) {
        Bytes b(100, 0);
        put_s(b, 0, kalo.layer_text(c, j).view(), 25);
        for (int32_t v = 1; v <= 4; ++v) put_f(b, 25 + 4 * static_cast<std::size_t>(v - 1), kalo.layer_value(c, j, v));
        put_s(b, 41, kalo.material_code(c, j).view(), 27);
        b[68] = kalo.pattern(c, j);
        put_f(b, 69, kalo.vapour(c, j, 1));
        put_f(b, 73, kalo.vapour(c, j, 2));
        put_s(b, 77, std::string(23, 'N'), 23);
        all.insert(all.end(), b.begin(), b.end());
    }
    return all;
}

// The index file's first record has the full 200 bytes of an entry but carries only the number of
// entries, in its first four bytes. Entry e therefore starts at byte 200 * e.
Bytes header(int32_t n) {
    Bytes b(200, 0);
    put_i(b, 0, n);
    return b;
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Gives each test an empty scratch drive and a reset kalo. Path entries, fault hook, lock wait and
// the omnilib pointer live outside the fixture object, so whatever a test changes there must be
// put back, by the test or by the two methods below.
class ComponentDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder());
        fs::create_directories(drive_.root() / "SKELDAU" / "P1W");
        // The current directory is set apart from the database folder, so a scratch file named
        // without a path does not land beside the pair.
        // TestoldConvertsTheOlderLayoutInThePairsFolder lays its TTEMP here.
        dos_set_current('C', "\\SKELDAU\\P1W");
        set_omnilib(&omni_);
        kalo.reset();
        // Set anew for each test because ALockHeldElsewhereGivesBusyAfterTheWait shortens it, and
        // it would otherwise carry over.
        set_database_lock_wait(std::chrono::milliseconds(2000));
    }
    void TearDown() override {
        // The hook goes first so that closing the units is not failed by it. A hook left by
        // cut_at_every_call would also refer to locals that are gone.
        fsys::set_fault_hook({});
        // omni_ is a member and ends with the fixture, so the global pointer must not outlive it.
        set_omnilib(nullptr);
        close_all_units();
        kalo.reset();
    }
    fs::path folder() const { return drive_.root() / "SKELDAU" / "P14"; }
    fs::path file(std::string_view name) const { return folder() / std::string(name); }
    Bytes index() const { return slurp_bytes(file("KLNW1.$$$")); }
    Bytes data() const { return slurp_bytes(file("KLNW2.$$$")); }
    // Writes both files directly, without the lock, the journal or any check. That is how the
    // tests get pairs the database code itself would not write.
    void lay(const Bytes& ix, const Bytes& dt) const {
        testfiles::spit(file("KLNW1.$$$"), std::string(ix.begin(), ix.end()));
        testfiles::spit(file("KLNW2.$$$"), std::string(dt.begin(), dt.end()));
    }
    std::vector<std::string> names() const {
        std::vector<ComponentIndexFile> list;
        EXPECT_EQ(list_entries(kFolder, kWalls, list), 0);
        std::vector<std::string> out;
        for (const auto& r : list) out.push_back(r.name.trimmed());
        return out;
    }
    // Stores rows 1..3 ("WAND A" with 3 layers, "WAND B" with none, "WAND C"
    // with 2) and answers the files.
    void three() {
        fill_row(1, "WAND A", 3);
        fill_row(2, "WAND B", 0);
        fill_row(3, "WAND C", 2);
        for (int32_t c = 1; c <= 3; ++c) ASSERT_EQ(append_component(kFolder, kWalls, c), 0);
    }

    testfiles::ScratchDrive drive_;
    RecordingOmnilib omni_;
};

// ---- Bytes ------------------------------------------------------------------

TEST_F(ComponentDatabase, AppendsWriteTheHandBuiltRecords) {
    fill_row(1, "WAND A", 3);
    fill_row(2, "WAND B", 0);
    fill_row(3, "WAND C", 2);
    // A new pair is one header record with a count of 0 and a layer file that exists but is empty.
    ASSERT_EQ(create_pair(kFolder, kWalls), 0);
    EXPECT_EQ(index(), header(0));
    EXPECT_TRUE(data().empty());

    ASSERT_EQ(append_component(kFolder, kWalls, 1), 0);
    EXPECT_EQ(index(), cat({header(1), index_bytes(1, 1)}));
    EXPECT_EQ(data(), data_bytes(1));

    // No layers: its first record is the first free one, and so is the next's.
    ASSERT_EQ(append_component(kFolder, kWalls, 2), 0);
    ASSERT_EQ(append_component(kFolder, kWalls, 3), 0);
    EXPECT_EQ(index(), cat({header(3), index_bytes(1, 1), index_bytes(2, 4), index_bytes(3, 4)}));
    EXPECT_EQ(data(), cat({data_bytes(1), data_bytes(3)}));

    // KMP's append keeps the record as supplied but for its first record.
    Bytes raw = index_bytes(3, 77);
    put_s(raw, 8, "KOPIE", 23);
    // An x in the blank tail and a zero byte inside the name field show that the record is passed
    // through and not decoded and encoded again, which could blank them out.
    raw[191] = 'x';
    raw[20] = '\0';
    const Bytes layers = data_bytes(3);
    ASSERT_EQ(append_record(kFolder, kWalls, raw, layers), 0);
    put_i(raw, 4, 6);
    EXPECT_EQ(index(), cat({header(4), index_bytes(1, 1), index_bytes(2, 4), index_bytes(3, 4), raw}));
    EXPECT_EQ(data(), cat({data_bytes(1), data_bytes(3), layers}));
    PairBytes pair{index(), data()};
    EXPECT_EQ(check_pair(pair), 0);
}

TEST_F(ComponentDatabase, AStoredRowReadsBackIntoAFreshRow) {
    fill_row(1, "WAND A", 3);
    // fill_row's 3 would come back as 1, so a value that survives the round trip is used. The
    // boundary layer is set to 2 to tell it from the layer count of 3.
    kalo.sub_kind(1) = 2;
    kalo.boundary_layer(1) = 2;
    ASSERT_EQ(append_component(kFolder, kWalls, 1), 0);
    // The last two arguments are the entry number, counted from 1 without the header, and the row
    // of kalo to fill. Row 1 stays as the reference to compare row 7 with.
    ASSERT_EQ(read_into_row(kFolder, kWalls, 1, 7), 0);

    EXPECT_EQ(kalo.comp_name(7), kalo.comp_name(1));
    EXPECT_EQ(kalo.layer_count(7), 3);
    for (int32_t k : {1, 2, 3, 4, 5, 6, 7}) EXPECT_EQ(kalo.comp_value(7, k), kalo.comp_value(1, k)) << k;
    for (int32_t k = 1; k <= 10; ++k) EXPECT_EQ(kalo.insert_value(7, k), kalo.insert_value(1, k));
    EXPECT_EQ(kalo.side_temp(7, 1), 20);
    EXPECT_EQ(kalo.side_temp(7, 2), -10);
    EXPECT_EQ(kalo.split_layer(7), 1);
    EXPECT_EQ(kalo.type_bits(7), kalo.type_bits(1));
    EXPECT_EQ(kalo.flag3(7), kalo.flag3(1));
    EXPECT_EQ(kalo.zone_layer(7, 2), 3);
    EXPECT_EQ(kalo.comp_text(7, 2), kalo.comp_text(1, 2));
    EXPECT_EQ(kalo.sub_kind(7), 2);
    EXPECT_EQ(kalo.boundary_layer(7), 2);
    // Neither the condition flags nor the climate values below have a field in the record, and
    // fill_row does not set them. The read itself has to supply them.
    EXPECT_EQ(kalo.cond_flags(7), KALO::kCondBoundary);
    EXPECT_EQ(kalo.kind_flags(7), KALO::kKindDefined | KALO::kKindWall | KALO::kKindPartialK);
    EXPECT_EQ(kalo.climate(7, 1), -100);
    EXPECT_EQ(kalo.climate(7, 2), 200);
    for (int32_t j = 1; j <= 3; ++j) {
        EXPECT_EQ(kalo.layer_text(7, j), kalo.layer_text(1, j));
        EXPECT_EQ(kalo.material_code(7, j), kalo.material_code(1, j));
        EXPECT_EQ(kalo.pattern(7, j), kalo.pattern(1, j));
        for (int32_t v = 1; v <= 4; ++v) EXPECT_EQ(kalo.layer_value(7, j, v), kalo.layer_value(1, j, v));
        EXPECT_EQ(kalo.vapour(7, j, 2), kalo.vapour(1, j, 2));
    }
}

TEST_F(ComponentDatabase, AnEntryOfTheOlderLayoutIsAdjusted) {
    fill_row(1, "ALT", 2);
    kalo.type_bits(1) = KALO::type_bit(7);  // the old bit of type 9
    kalo.comp_value(1, KALO::kRse) = 0.0f;
    kalo.material_code(1, 1) = "(1800)      0 7 113 406 407";
    kalo.material_code(1, 2) = "(1800)     1  7 113 406 407";
    ASSERT_EQ(append_component(kFolder, kWalls, 1), 0);
    Bytes ix = index();
    // Entry 1 begins after the 200-byte header, so this is byte 388 of the file. Blanking it is
    // all that turns the freshly stored entry into one of the older layout.
    ix[200 + 188] = ' ';
    lay(ix, data());
    ASSERT_EQ(read_into_row(kFolder, kWalls, 1, 2), 0);
    EXPECT_EQ(kalo.type_bits(2), KALO::type_bit(9));
    EXPECT_EQ(kalo.sub_kind(2), 21);
    // The entry was stored with boundary layer 2, fill_row's value for two layers. In the older
    // layout that byte is not taken over.
    EXPECT_EQ(kalo.boundary_layer(2), 0);
    // The old numbers are replaced one by one: 113 becomes 114, 406 becomes 407 and 407 becomes
    // 409. A replacement must work on the old text, or 406 would run on through 407 to 409.
    EXPECT_EQ(kalo.material_code(2, 1), "(1800)      0 7 114 407 409");
    // Character 12 "1" marks a code of the current numbering.
    EXPECT_EQ(kalo.material_code(2, 2), "(1800)     1  7 113 406 407");
}

TEST_F(ComponentDatabase, AWindowEntryFollowsTheMethodOptions) {
    fill_row(1, "FENSTER", 1);
    kalo.type_bits(1) = KALO::type_bit(KALO::kTypeTransparent);
    kalo.sub_kind(1) = 0;
    kalo.boundary_layer(1) = 0;
    kalo.layer_value(1, 1, KALO::kLvWindowK) = 1.4f;
    kalo.layer_value(1, 1, KALO::kLvWindowOrient) = 2.0f;
    kalo.pattern(1, 1) = 0;
    ASSERT_EQ(append_component(kFolder, ComponentKind::windows, 1), 0);
    // Set after the append, so the option works when the entry is read and the stored record stays
    // as it is. The second read below gets sub_kind 0 from the same entry.
    kalo.word(KALO::kWordSimplified) = 1;
    ASSERT_EQ(read_into_row(kFolder, ComponentKind::windows, 1, 2), 0);
    EXPECT_EQ(kalo.sub_kind(2), 41);
    EXPECT_EQ(kalo.layer_value(2, 1, KALO::kLvWindowOrient), 0.0f);
    // fill_row gave row 1 the wall flag, but the row read back is a window: the kind follows from
    // the pair that is read, not from the record.
    EXPECT_EQ(kalo.kind_flags(2) & 0x1c, KALO::kKindWindow);

    kalo.word(KALO::kWordSimplified) = 0;
    ASSERT_EQ(read_into_row(kFolder, ComponentKind::windows, 1, 3), 0);
    EXPECT_EQ(kalo.sub_kind(3), 0);
}

// ---- Operations -------------------------------------------------------------

TEST_F(ComponentDatabase, KalonOneStoresBesideItsProgramFolder) {
    fs::create_directories(drive_.root() / "SKELDAU" / "P1");
    // The folder is derived from path entry 1: with P1 as the program folder the pair lands in P14
    // beside it. The entry is emptied again right after the append because TearDown does not reset
    // it.
    set_path_entry(1, "C:\\SKELDAU\\P1\\");
    fill_row(1, "WAND A", 1);
    EXPECT_EQ(append_component(kalon1_database_folder(), ComponentKind::ceilings, 1), 0);
    set_path_entry(1, "");
    EXPECT_TRUE(fs::exists(file("KLND1.$$$")));
    EXPECT_EQ(slurp_bytes(file("KLND2.$$$")).size(), 100u);
}

TEST_F(ComponentDatabase, ListLookUpAndDuplicates) {
    int32_t found = -1;
    std::vector<ComponentIndexFile> list;
    EXPECT_EQ(list_entries(kFolder, kWalls, list), kDatabaseMissing);
    EXPECT_EQ(look_up(kFolder, kWalls, "WAND A", found), kDatabaseMissing);
    fill_row(1, "WAND A", 1);
    ASSERT_EQ(append_component(kFolder, kWalls, 1), 0);
    // The only entry of a pair takes part in the look-up.
    EXPECT_EQ(look_up(kFolder, kWalls, "WAND A", found), 0);
    // look_up answers the record number in the index file, where the header is record 1, so entry
    // 1 is found at 2. delete_entry takes the same number, while read_component and read_into_row
    // count entries from 1.
    EXPECT_EQ(found, 2);

    // Names are compared in full and by case: these two are no duplicates of WAND A, and the
    // look-up of WAND below matches none of the longer names.
    fill_row(2, "Wand a", 2);
    fill_row(3, "WAND A.", 0);
    ASSERT_EQ(append_component(kFolder, kWalls, 2), 0);
    ASSERT_EQ(append_component(kFolder, kWalls, 3), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"WAND A", "Wand a", "WAND A."}));
    EXPECT_EQ(look_up(kFolder, kWalls, "WAND A.", found), 0);
    EXPECT_EQ(found, 4);
    // A name that is not there is no error. The call returns 0 and reports it through found = 0,
    // which no entry can have because the header takes record 1.
    EXPECT_EQ(look_up(kFolder, kWalls, "WAND", found), 0);
    EXPECT_EQ(found, 0);
    // Looked up and read in one: the entry of that name with its layers,
    // none for a name that is not there.
    ComponentEntry entry;
    // Starts out as true so that the call has to clear it for the unknown name.
    bool named = true;
    EXPECT_EQ(read_named(kFolder, kWalls, "WAND", entry, named), 0);
    EXPECT_FALSE(named);
    EXPECT_EQ(read_named(kFolder, kWalls, "Wand a", entry, named), 0);
    EXPECT_TRUE(named);
    EXPECT_EQ(entry.index.name, Text<23>("Wand a"));
    EXPECT_EQ(entry.layers.size(), 2u);

    // The same name again: nothing is written.
    const Bytes ix = index(), dt = data();
    // Four layers instead of one: the name alone decides that this is a duplicate.
    fill_row(4, "WAND A", 4);
    EXPECT_EQ(append_component(kFolder, kWalls, 4), kDatabaseDuplicate);
    EXPECT_EQ(index(), ix);
    EXPECT_EQ(data(), dt);
}

// KALON1's store sets no bound on the entries of a pair: the 1,001st is
// stored and read like any other (KMP's table then shows the first 1,000).
TEST_F(ComponentDatabase, TheStoreTakesAnEntryPastAThousand) {
    fill_row(1, "", 0);
    Bytes ix = header(1000);
    for (int32_t e = 1; e <= 1000; ++e) {
        // The thousand entries have no layers, so they all name record 1 as their first and the
        // layer file stays empty. The new entry then gets first record 1 as well.
        Bytes r = index_bytes(1, 1);
        put_s(r, 8, "E" + std::to_string(e), 23);
        ix.insert(ix.end(), r.begin(), r.end());
    }
    lay(ix, {});
    fill_row(2, "WAND 1001", 2);
    ASSERT_EQ(append_component(kFolder, kWalls, 2), 0);
    std::vector<ComponentIndexFile> list;
    ASSERT_EQ(list_entries(kFolder, kWalls, list), 0);
    ASSERT_EQ(list.size(), 1001u);
    ComponentEntry entry;
    // Entry 1001 is the record from byte 200,200 on, the last one of a file of 200 + 1001 * 200 =
    // 200,400 bytes.
    ASSERT_EQ(read_component(kFolder, kWalls, 1001, entry), 0);
    EXPECT_EQ(entry.index.name, Text<23>("WAND 1001"));
    EXPECT_EQ(entry.index.first, 1);
    EXPECT_EQ(entry.layers.size(), 2u);
    EXPECT_EQ(check_pair(PairBytes{index(), data()}), 0);
}

TEST_F(ComponentDatabase, DeleteCompactsBothFiles) {
    three();
    const Bytes a = index_bytes(1, 1), c3 = index_bytes(3, 4);
    const Bytes la = data_bytes(1), lc = data_bytes(3);
    // The middle one, without layers.
    ASSERT_EQ(delete_entry(kFolder, kWalls, 3), 0);
    EXPECT_EQ(index(), cat({header(2), a, c3}));
    EXPECT_EQ(data(), cat({la, lc}));
    // The first: the later layers move up.
    ASSERT_EQ(delete_entry(kFolder, kWalls, 2), 0);
    EXPECT_EQ(index(), cat({header(1), index_bytes(3, 1)}));
    EXPECT_EQ(data(), lc);
    // The only one.
    ASSERT_EQ(delete_entry(kFolder, kWalls, 2), 0);
    EXPECT_EQ(index(), header(0));
    EXPECT_TRUE(data().empty());
    // Record 2 no longer exists once the count is 0, and the delete is refused instead of touching
    // the header.
    EXPECT_EQ(delete_entry(kFolder, kWalls, 2), kMsgBadData);
    // Nothing of the delete is left beside the pair.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder())) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    // The lock file is expected to stay; only the new copies and the journal have to be gone.
    EXPECT_EQ(left, (std::vector<std::string>{"KLNDB.LCK", "KLNW1.$$$", "KLNW2.$$$"}));
}

// A delete that committed its journal is finished by the next open, also a
// reader's; compacted files without a journal never count and are removed
// by the next writer.
TEST_F(ComponentDatabase, AJournalIsFinishedAndLeftOversNeverCount) {
    three();
    const Bytes ix = index(), dt = data();
    const Bytes ix2 = cat({header(2), index_bytes(1, 1), index_bytes(3, 4)});
    testfiles::spit(file("KLNW1.NEU"), std::string(ix2.begin(), ix2.end()));
    // Four bytes that are no layer record at all: if a reader took the new files without a
    // journal, the list below would not come out whole.
    testfiles::spit(file("KLNW2.NEU"), "halb");
    EXPECT_EQ(names(), (std::vector<std::string>{"WAND A", "WAND B", "WAND C"}));
    fill_row(4, "WAND D", 1);
    ASSERT_EQ(append_component(kFolder, kWalls, 4), 0);
    EXPECT_FALSE(fs::exists(file("KLNW1.NEU")));
    EXPECT_FALSE(fs::exists(file("KLNW2.NEU")));

    lay(ix, dt);
    testfiles::spit(file("KLNW1.NEU"), std::string(ix2.begin(), ix2.end()));
    // Each journal line names a new file and the file it replaces. KLNW2.NEU is absent here, as if
    // the delete had died after the first replacement; a step whose source is gone must count as
    // done. The layer file already fits, because deleting WAND B removes no layers.
    testfiles::spit(file("KLNW.JNL"), "KLNW2.NEU KLNW2.$$$\r\nKLNW1.NEU KLNW1.$$$\r\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"WAND A", "WAND C"}));
    EXPECT_EQ(index(), ix2);
    EXPECT_FALSE(fs::exists(file("KLNW.JNL")));
}

TEST_F(ComponentDatabase, RecordsBehindTheCountAreNotPartOfThePair) {
    three();
    const Bytes ix = index(), dt = data();
    // An append cut off before its count: a record and layers behind.
    fill_row(5, "HALB", 2);
    // The count still says 3, so the fourth record, its two layers and the 37 odd bytes lie
    // outside the pair. The next append must start at layer record 6, where the count's entries
    // end, and not at the file's end.
    lay(cat({ix, index_bytes(5, 6)}), cat({dt, data_bytes(5), Bytes(37, 'x')}));
    EXPECT_EQ(names(), (std::vector<std::string>{"WAND A", "WAND B", "WAND C"}));
    fill_row(4, "WAND D", 1);
    ASSERT_EQ(append_component(kFolder, kWalls, 4), 0);
    Bytes want = cat({ix, index_bytes(4, 6)});
    put_i(want, 0, 4);
    // Compared as whole files: the new record overwrites the stray one, and the rest of the stray
    // layers and the odd bytes are cut away.
    EXPECT_EQ(index(), want);
    EXPECT_EQ(data(), cat({dt, data_bytes(4)}));
}

// ---- Refused pairs ------------------------------------------------------------

TEST_F(ComponentDatabase, ABadPairIsRefusedAndTheRowStays) {
    fill_row(1, "WAND A", 3);
    fill_row(2, "WAND B", 2);
    // Entry 2 is the one spoiled and read. Its index record begins at byte 400 and its two layers
    // at byte 300 of the layer file, which is where the offsets in the cases come from: 400 + 47
    // is its type field, 300 + 33 the third value of its first layer.
    const Bytes ix = cat({header(2), index_bytes(1, 1), index_bytes(2, 4)});
    const Bytes dt = cat({data_bytes(1), data_bytes(2)});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(Bytes& ix, Bytes& dt)> spoil;
    };
    const Case cases[] = {
        {"short index", [](Bytes& i, Bytes&) { i.resize(150); }},
        {"empty index", [](Bytes& i, Bytes&) { i.clear(); }},
        {"count above the records", [](Bytes& i, Bytes&) { put_i(i, 0, 3); }},
        {"count below 0", [](Bytes& i, Bytes&) { put_i(i, 0, -1); }},
        {"odd index cuts the entry", [](Bytes& i, Bytes&) { i.resize(i.size() - 1); }},
        {"layers above 12", [](Bytes& i, Bytes&) { put_i(i, 400, 13); }},
        {"layers below 0", [](Bytes& i, Bytes&) { put_i(i, 400, -1); }},
        {"data past the end", [](Bytes&, Bytes& d) { d.resize(d.size() - 1); }},
        {"first record 0", [](Bytes& i, Bytes&) { put_i(i, 404, 0); }},
        {"first record far out", [](Bytes& i, Bytes&) { put_i(i, 404, 0x7fffffff); }},
        {"NaN k", [nan](Bytes& i, Bytes&) { put_f(i, 400 + 31, nan); }},
        {"NaN supplementary value", [nan](Bytes& i, Bytes&) { put_f(i, 400 + 91, nan); }},
        {"NaN R_se", [nan](Bytes& i, Bytes&) { put_f(i, 400 + 124, nan); }},
        {"NaN layer value", [nan](Bytes&, Bytes& d) { put_f(d, 300 + 33, nan); }},
        {"NaN diffusion value", [nan](Bytes&, Bytes& d) { put_f(d, 400 + 73, nan); }},
        {"no type bit", [](Bytes& i, Bytes&) { put_i(i, 400 + 47, KALO::kTypeOrder); }},
        {"two type bits", [](Bytes& i, Bytes&) { put_i(i, 400 + 47, KALO::type_bit(1) | KALO::type_bit(2)); }},
        {"split layer behind the layers", [](Bytes& i, Bytes&) { put_i(i, 400 + 43, 3); }},
        {"split layer below 0", [](Bytes& i, Bytes&) { put_i(i, 400 + 43, -1); }},
        {"boundary layer 13", [](Bytes& i, Bytes&) { i[400 + 190] = 13; }},
        {"range layer behind the layers",
         [](Bytes& i, Bytes&) {
             // With two layers a range from 1 to 3 ends one too far. The start is set to 1 because
             // the stored 0 would already be refused under this flag, and the case would then not
             // test the end.
             put_i(i, 400 + 95, KALO::kF3TwoPart);
             put_i(i, 400 + 99, 1);
             put_i(i, 400 + 103, 3);
         }},
        {"range layer 0 with a range",
         [](Bytes& i, Bytes&) {
             put_i(i, 400 + 95, KALO::kF3TwoPart);
             put_i(i, 400 + 99, 0);
         }},
        {"pattern 7", [](Bytes&, Bytes& d) { d[400 + 68] = 7; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh copies, so the damage of one case does not run into the next.
        Bytes i = ix, d = dt;
        c.spoil(i, d);
        lay(i, d);
        kalo.reset();
        fill_row(9, "ZEILE", 4);
        // The whole of kalo is compared, not just row 9: a refused read must not leave half an
        // entry or a changed word anywhere. The reader therefore has to check the entry before it
        // stores the first field.
        const auto before = std::make_unique<KALO>(kalo);
        EXPECT_EQ(read_into_row(kFolder, kWalls, 2, 9), kMsgBadData);
        EXPECT_TRUE(kalo == *before);
        PairBytes pair{i, d};
        // check_pair must give the same verdict on the bytes in memory as the read did on the
        // files.
        EXPECT_EQ(check_pair(pair), kMsgBadData);
    }
    // The good pair reads, and an entry outside the count is refused.
    lay(ix, dt);
    EXPECT_EQ(read_into_row(kFolder, kWalls, 2, 9), 0);
    EXPECT_EQ(read_into_row(kFolder, kWalls, 3, 9), kMsgBadData);
    EXPECT_EQ(read_into_row(kFolder, kWalls, 0, 9), kMsgBadData);
    // A boundary layer behind the last layer is dropped, as ever.
    Bytes i = ix;
    // 5 is within the 12 layers an entry may have but behind the two it has, so it is read as 0.
    // The 13 in the cases above is outside the field's range and refuses the pair.
    i[400 + 190] = 5;
    lay(i, dt);
    EXPECT_EQ(read_into_row(kFolder, kWalls, 2, 9), 0);
    EXPECT_EQ(kalo.boundary_layer(9), 0);
}

// ---- Older layout -------------------------------------------------------------

std::string old_records(int32_t n, std::string_view mark) {
    std::string all;
    for (int32_t k = 1; k <= n; ++k) {
        std::string r = "Schicht " + std::to_string(k);
        r.resize(68, static_cast<char>('a' + k));
        r += 'K';
        r += k == 1 ? std::string(mark) : std::string(7, ' ');
        all += r;
    }
    return all;
}
// What a conversion must give: the first 69 bytes of each record stay, the last seven are dropped
// and 31 N fill it up to 100. Three records grow from 228 to 300 bytes.
std::string converted(const std::string& old) {
    std::string all;
    for (std::size_t at = 0; at < old.size(); at += 76) all += old.substr(at, 69) + std::string(31, 'N');
    return all;
}

TEST_F(ComponentDatabase, TestoldConvertsTheOlderLayoutInThePairsFolder) {
    const std::string old = old_records(3, "0000000");
    // Already in the 100-byte layout, so Testold has to tell the two files apart and leave this
    // one alone.
    const std::string current = converted(old_records(2, "1234567"));
    testfiles::spit(file("KLND2.$$$"), old);
    testfiles::spit(file("KLNW2.$$$"), current);
    // A scratch file an older conversion left does not stand in the way.
    testfiles::spit(drive_.root() / "SKELDAU" / "P1W" / "TTEMP", "alt");
    EXPECT_EQ(Testold(kFolder), 0);
    EXPECT_EQ(testfiles::slurp(file("KLND2.$$$")), converted(old));
    EXPECT_EQ(testfiles::slurp(file("KLNW2.$$$")), current);
    // A pair that does not exist is passed over: it is neither an error nor created.
    EXPECT_FALSE(fs::exists(file("KLNF2.$$$")));
    // Converted once only.
    EXPECT_EQ(Testold(kFolder), 0);
    EXPECT_EQ(testfiles::slurp(file("KLND2.$$$")), converted(old));
}

// ---- Sharing ------------------------------------------------------------------

// Another holder of the lock (a descriptor of its own, as another process).
class Holder {
public:
    Holder(const fs::path& lock, int operation) {
        // flock belongs to the open file, not to the process, so a second open of the same file
        // conflicts with the database's own lock even within this test. The file is created if no
        // database call has made it yet.
        fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT, 0666);
        ::flock(fd_, operation);
    }
    // Closing the only descriptor gives the lock up; nothing else needs to be undone.
    ~Holder() { ::close(fd_); }

private:
    int fd_ = -1;
};

TEST_F(ComponentDatabase, ALockHeldElsewhereGivesBusyAfterTheWait) {
    three();
    const Bytes ix = index();
    set_database_lock_wait(std::chrono::milliseconds(200));
    std::vector<ComponentIndexFile> list;
    {
        const Holder writer(file("KLNDB.LCK"), LOCK_EX);
        const auto t0 = std::chrono::steady_clock::now();
        fill_row(4, "WAND D", 1);
        EXPECT_EQ(append_component(kFolder, kWalls, 4), kDatabaseBusy);
        // Guards against a call that gives up at once instead of trying for the whole wait.
        EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200));
        EXPECT_EQ(list_entries(kFolder, kWalls, list), kDatabaseBusy);
        EXPECT_EQ(delete_entry(kFolder, kWalls, 2), kDatabaseBusy);
        EXPECT_EQ(Testold(kFolder), kDatabaseBusy);
    }
    {
        // Readers share; a writer waits for them.
        const Holder reader(file("KLNDB.LCK"), LOCK_SH);
        // Shared locks go together, so the list is read at once, while the append needs the lock
        // for itself and runs into the 200 ms.
        EXPECT_EQ(list_entries(kFolder, kWalls, list), 0);
        EXPECT_EQ(append_component(kFolder, kWalls, 4), kDatabaseBusy);
    }
    EXPECT_EQ(index(), ix);
    // A writer that is let in within the wait goes on.
    set_database_lock_wait(std::chrono::milliseconds(2000));
    // Held by pointer so that the other thread can drop the lock after 100 ms, well within the
    // 2000 ms the append may wait.
    auto writer = std::make_unique<Holder>(file("KLNDB.LCK"), LOCK_EX);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        writer.reset();
    });
    EXPECT_EQ(append_component(kFolder, kWalls, 4), 0);
    release.join();
    EXPECT_EQ(names().size(), 4u);
}

// A reader there also sees a delete its journal committed.
TEST_F(ComponentDatabase, AFolderThatCannotBeWrittenGivesBusyToWritersOnly) {
    three();
    const Bytes ix = index();
    // Without the lock file a caller would have to create it, which the read-only folder will not
    // allow. Readers must manage without the lock, writers must not.
    fs::remove(file("KLNDB.LCK"));
    const Bytes ix2 = cat({header(2), index_bytes(1, 1), index_bytes(3, 4)});
    testfiles::spit(file("KLNW1.NEU"), std::string(ix2.begin(), ix2.end()));
    testfiles::spit(file("KLNW.JNL"), "KLNW2.NEU KLNW2.$$$\r\nKLNW1.NEU KLNW1.$$$\r\n");
    // Permission bits do not stop the superuser, hence the run without privileges. The number
    // returned tells which step failed, and 0 that all went as expected.
    const int r = testfiles::run_unprivileged([&] {
        fs::permissions(folder(), fs::perms::owner_read | fs::perms::owner_exec);
        fs::permissions(file("KLNW1.$$$"), fs::perms::owner_read);
        fs::permissions(file("KLNW2.$$$"), fs::perms::owner_read);
        std::vector<ComponentIndexFile> list;
        // The index on disk still lists three entries. Two means the reader followed the open
        // journal to KLNW1.NEU without being able to carry it out.
        if (list_entries(kFolder, kWalls, list) != 0 || list.size() != 2) return 1;
        ComponentEntry entry;
        if (read_component(kFolder, kWalls, 1, entry) != 0 || entry.layers.size() != 3) return 2;
        fill_row(4, "WAND D", 1);
        if (append_component(kFolder, kWalls, 4) != kDatabaseBusy) return 3;
        if (delete_entry(kFolder, kWalls, 2) != kDatabaseBusy) return 4;
        return 0;
    });
    fs::permissions(folder(), fs::perms::owner_all);
    EXPECT_EQ(r, 0);
    // First the unchanged index, proof that the unprivileged reader wrote nothing. Only names(),
    // with the folder writable again, finishes the journal and puts ix2 in place.
    EXPECT_EQ(index(), ix);
    EXPECT_EQ(names(), (std::vector<std::string>{"WAND A", "WAND C"}));
    EXPECT_EQ(index(), ix2);
}

TEST_F(ComponentDatabase, TwoProcessesAppendingAtOnceAreBothStored) {
    ASSERT_EQ(create_pair(kFolder, kWalls), 0);
    constexpr int kEach = 25;
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = ::fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            int bad = 0;
            for (int i = 0; i < kEach; ++i) {
                // The process number in the name keeps the two series apart, as equal names would
                // be refused as duplicates. The layer count runs from 1 to 4, so a first record
                // worked out from a stale count would not fit by chance.
                fill_row(1, "P" + std::to_string(p) + "-" + std::to_string(i), 1 + (i % 4));
                if (append_component(kFolder, kWalls, 1) != 0) ++bad;
            }
            ::_exit(bad);
        }
    }
    for (const pid_t pid : children) {
        int st = 0;
        ASSERT_EQ(::waitpid(pid, &st, 0), pid);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
    PairBytes pair{index(), data()};
    int32_t n = 0;
    EXPECT_EQ(check_pair(pair, &n), 0);
    // An append that worked from an outdated count would overwrite the other process's entry and
    // leave fewer than 50.
    EXPECT_EQ(n, 2 * kEach);
}

// ---- Cut off at every file call -------------------------------------------------

// Runs op once counting its file calls, then once for each call N with call
// N and every later one failing, as when the program dies at N; check sees
// what is left.
void cut_at_every_call(const std::function<void()>& setup, const std::function<void()>& op,
                       const std::function<void(uint64_t)>& check) {
    setup();
    uint64_t calls = 0;
    {
        // Counts only while it is in scope and ends before the loop installs its own hook.
        const fsys::FaultPlan count;
        op();
        calls = count.calls();
    }
    // Ensures the loop below has something to cut; with no calls counted the test would pass
    // without checking anything.
    ASSERT_GT(calls, 2u);
    for (uint64_t n = 1; n <= calls; ++n) {
        SCOPED_TRACE("cut at call " + std::to_string(n) + " of " + std::to_string(calls));
        setup();
        uint64_t seen = 0;
        // For n = 3 the first two calls go through and the third and all later ones give EIO, so
        // op cannot clean up after itself either. Its result is not looked at, only the files it
        // leaves.
        fsys::set_fault_hook([&](const fsys::CallInfo&) { return ++seen >= n ? EIO : 0; });
        op();
        // Removed before check, which reads the pair and repairs it with working file calls, and
        // before n and seen, which the hook refers to, go out of scope.
        fsys::set_fault_hook({});
        check(n);
    }
}

// The pair as its readers see it: its layout kept, and its entries.
std::vector<Bytes> entries_seen(ComponentDatabase& t) {
    (void)t;
    std::vector<ComponentIndexFile> list;
    EXPECT_EQ(list_entries(kFolder, kWalls, list), 0);
    std::vector<Bytes> out;
    for (int32_t e = 1; e <= static_cast<int32_t>(list.size()); ++e) {
        ComponentEntry entry;
        EXPECT_EQ(read_component(kFolder, kWalls, e, entry), 0);
        Bytes b(200);
        entry.index.encode(std::span<uint8_t, 200>(b.data(), 200));
        // The first record number is cleared because it depends on what is stored before the
        // entry: WAND C has 4 beside WAND A and 1 after its deletion. The layers themselves are
        // appended, so a wrong number still shows up as wrong content.
        put_i(b, 4, 0);
        for (const auto& l : entry.layers) {
            Bytes d(100);
            l.encode(std::span<uint8_t, 100>(d.data(), 100));
            b.insert(b.end(), d.begin(), d.end());
        }
        out.push_back(b);
    }
    return out;
}

TEST_F(ComponentDatabase, AnAppendCutOffLeavesTheOldPairOrTheNew) {
    Bytes ix, dt;
    std::vector<Bytes> before, after;
    three();
    ix = index();
    dt = data();
    before = entries_seen(*this);
    fill_row(4, "WAND D", 2);
    ASSERT_EQ(append_component(kFolder, kWalls, 4), 0);
    after = entries_seen(*this);
    // Laying the old bytes down again is enough here, since an append changes the pair in place.
    // Row 4 stays filled from above and is the same for each round.
    cut_at_every_call([&] { lay(ix, dt); }, [&] { append_component(kFolder, kWalls, 4); },
                      [&](uint64_t) {
                          PairBytes pair{index(), data()};
                          const std::vector<Bytes> seen = entries_seen(*this);
                          // Nothing between the two is allowed: neither a fifth entry nor WAND D
                          // with missing layers.
                          EXPECT_TRUE(seen == before || seen == after);
                          // The next append goes through and keeps the layout.
                          fill_row(5, "WAND E", 1);
                          ASSERT_EQ(append_component(kFolder, kWalls, 5), 0);
                          PairBytes now{index(), data()};
                          EXPECT_EQ(check_pair(now), 0);
                          (void)pair;
                      });
}

TEST_F(ComponentDatabase, ADeleteCutOffLeavesTheOldPairOrTheNew) {
    Bytes ix, dt;
    std::vector<Bytes> before, after;
    three();
    ix = index();
    dt = data();
    before = entries_seen(*this);
    // Record 2 is WAND A with three layers, so both files change and WAND C's first record moves.
    // A cut between the two replacements would leave them unmatched without the journal.
    ASSERT_EQ(delete_entry(kFolder, kWalls, 2), 0);
    after = entries_seen(*this);
    const auto clean = [&] {
        // Must come before the pair is laid down and be complete: a journal left from the round
        // before would be carried out by the next open, over the fresh files.
        for (const char* f : {"KLNW1.NEU", "KLNW2.NEU", "KLNW.JNL"}) fs::remove(file(f));
        for (const auto& e : fs::directory_iterator(folder()))
            if (fsys::is_temp_name(e.path().filename().string())) fs::remove(e.path());
        lay(ix, dt);
    };
    cut_at_every_call(clean, [&] { delete_entry(kFolder, kWalls, 2); },
                      [&](uint64_t) {
                          // Comes before the raw bytes are read, because listing the entries
                          // finishes a committed journal. Only then do the two files match each
                          // other and is KLNW.JNL gone.
                          const std::vector<Bytes> seen = entries_seen(*this);
                          EXPECT_TRUE(seen == before || seen == after);
                          PairBytes now{index(), data()};
                          EXPECT_EQ(check_pair(now), 0);
                          EXPECT_FALSE(fs::exists(file("KLNW.JNL")));
                      });
}

TEST_F(ComponentDatabase, AConversionCutOffLeavesTheOldFileOrTheNew) {
    const std::string old = old_records(4, "0000000");
    cut_at_every_call([&] { testfiles::spit(file("KLNF2.$$$"), old); }, [&] { Testold(kFolder); },
                      [&](uint64_t) {
                          // Read before Testold runs again, to see what the cut left: 304 bytes of
                          // four old records or 400 of the new, and no mixture.
                          const std::string now = testfiles::slurp(file("KLNF2.$$$"));
                          EXPECT_TRUE(now == old || now == converted(old));
                          // The second run must end the same from either state, converting the old
                          // file and leaving a finished one unchanged.
                          EXPECT_EQ(Testold(kFolder), 0);
                          EXPECT_EQ(testfiles::slurp(file("KLNF2.$$$")), converted(old));
                      });
}

}  // namespace
