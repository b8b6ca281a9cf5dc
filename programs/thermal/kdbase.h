// The component database: one pair of files a component kind, shared by all
// projects and by KALON1, KALON2 and KMP.
//
//   kind 1 walls               "KLNW1.$$$" (index)  "KLNW2.$$$" (data)
//   kind 2 ceilings and roofs  "KLND1.$$$"          "KLND2.$$$"
//   kind 3 windows             "KLNF1.$$$"          "KLNF2.$$$"
//
// Both are direct-access files without framing. The index file has records
// of 200 bytes: record 1 holds the count n (int32) and 196 free bytes,
// record k + 1 component k (ComponentIndexFile). The data file has one
// record of 100 bytes a layer (ComponentDataFile); the layers of component
// k are the records first(k) .. first(k) + layer count(k) - 1, and the
// components' layers follow one another in index order without gaps.
// Integers and reals are little-endian (int32, IEEE single), texts
// blank-padded DOS code page. Names are compared as whole 23-byte fields.
//
// A write that fails for a full disk or quota gives kDatabaseFull and
// commits nothing, any other failed write kDatabaseBusy.
//
// Every operation takes the folder of the pairs (a DOS path ending in "\",
// e.g. "C:\SKELDAU\P14\"; KALON1's is kalon1_database_folder()) and opens
// and closes the files itself; no file stays open between operations.
//
// Sharing. Beside the pairs lies the lock file "KLNDB.LCK", which is never
// replaced or removed. Every writer (create, append, delete, conversion)
// holds an exclusive flock on it for the whole operation, every reader a
// shared one; a lock that is not free within database_lock_wait() (2 s)
// gives kDatabaseBusy, as does a pair that cannot be written. A folder in
// which the lock file is missing and cannot be made is read without a lock:
// nobody can write there either.
//
// Commit order. An append writes the data records, then the new index
// record n + 2, writes both out to the disk and only then the count n + 1
// into record 1, so an append that is cut off leaves records behind the
// count that no reader sees; the next writer cuts them off. A delete writes
// the compacted pair beside the old one ("KLNx1.NEU", "KLNx2.NEU"), writes
// both out, then the journal "KLNx.JNL" (made whole under its name in one
// rename), renames the data file, then the index file over the old ones and
// removes the journal. Every open that finds a journal finishes the renames
// first (a reader in a folder it may not change reads the files the journal
// names); compacted files without a journal are left-overs of a delete that
// never committed and are removed by the next writer.
//
// Refusal. A pair that breaks its layout is refused with kMsgBadData
// (-113): an index file shorter than record 1, a count below 0 or above the
// records the index holds, a layer count outside 0..12, layers past the end
// of the data file, a NaN value, no or several type bits, a split or range
// layer outside the component's layers, a boundary layer above 12, a layer
// pattern above 6. (A boundary layer behind the last layer but within 12 is
// dropped on reading, as the choice always did.)
// Records behind the count and a data file's tail behind the committed
// layers (an append that was cut off) are not part of the pair and are not
// looked at. A refused entry leaves the row it was to be read into as it
// was.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/text.h"

// Statuses beside 0 and the rules' kMsgBadData (-113).
inline constexpr int32_t kDatabaseMissing = -16;    // a file of the pair is missing, or it holds no entry
inline constexpr int32_t kDatabaseDuplicate = -18;  // an entry of that name exists; nothing written
inline constexpr int32_t kDatabaseBusy = -114;      // the pair is in use, or cannot be written
inline constexpr int32_t kDatabaseFull = -60;       // the disk (or the quota) is full: nothing committed

enum class ComponentKind : int32_t { walls = 1, ceilings = 2, windows = 3 };

// The kind of a component's flag word 1 (0x4, 0x8, 0x10; with several, the
// last of that order); 0 for none.
int32_t component_kind_of(int32_t kind_flags);
// The file names of a kind ("KLNW1.$$$", "KLNW2.$$$").
std::string_view index_file_name(ComponentKind kind);
std::string_view data_file_name(ComponentKind kind);

// Record k + 1 of the index file.
struct ComponentIndexFile {
    static constexpr std::size_t kRecord = 200;
    // Offsets of the fields.
    static constexpr std::size_t kAtLayers = 0, kAtFirst = 4, kAtName = 8, kAtK = 31, kAtSideTemp = 35,
                                 kAtSplit = 43, kAtTypeBits = 47, kAtValue5 = 51, kAtSupplementary = 55,
                                 kAtRangeWord = 95, kAtRangeLayers = 99, kAtPartialK = 107, kAtValue6 = 108,
                                 kAtValue7 = 112, kAtRsi = 116, kAtR = 120, kAtRse = 124, kAtTexts = 128,
                                 kAtMarker = 188, kAtSubKind = 189, kAtBoundary = 190, kAtReserved = 191;
    // The format marker of the current layout.
    static constexpr char kCurrentMarker = '1';

    int32_t layers = 0;
    int32_t first = 0;
    Text<23> name;
    float k = 0.0f;
    std::array<int32_t, 2> side_temp{};
    int32_t split_layer = 0;
    int32_t type_bits = 0;
    float value5 = 0.0f;
    std::array<float, 10> supplementary{};
    int32_t range_word = 0;
    std::array<int32_t, 2> range_layer{};
    uint8_t partial_k = 0;
    float value6 = 0.0f;
    float value7 = 0.0f;
    float rsi = 0.0f;
    float r = 0.0f;
    float rse = 0.0f;
    std::array<Text<30>, 2> text;
    char marker = kCurrentMarker;
    uint8_t sub_kind = 0;
    uint8_t boundary_layer = 0;
    std::array<char, 9> reserved{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

    void encode(std::span<uint8_t, kRecord> out) const;
    static ComponentIndexFile decode(std::span<const uint8_t, kRecord> in);
};

// One record of the data file (one layer).
struct ComponentDataFile {
    static constexpr std::size_t kRecord = 100;
    static constexpr std::size_t kAtText = 0, kAtValues = 25, kAtMaterial = 41, kAtPattern = 68, kAtVapour = 69,
                                 kAtFiller = 77;
    // A record without diffusion values (a converted one) has "N" here.
    static constexpr char kNoVapour = 'N';

    Text<25> text;
    std::array<float, 4> value{};
    Text<27> material;
    uint8_t pattern = 0;
    std::array<float, 2> vapour{};
    // False for a record whose byte 69 is "N": both diffusion values read 0.
    bool has_vapour = true;

    void encode(std::span<uint8_t, kRecord> out) const;
    static ComponentDataFile decode(std::span<const uint8_t, kRecord> in);
};

// One entry as the database holds it, checked.
struct ComponentEntry {
    ComponentIndexFile index;
    std::vector<ComponentDataFile> layers;
};

// The two files of a pair as bytes. check_pair and read_entry on it are
// what the operations use after reading the files (and what the fuzz
// targets call directly).
struct PairBytes {
    std::vector<uint8_t> index;
    std::vector<uint8_t> data;
};
// 0 when the pair keeps its layout (every entry readable, the layers in
// order without gaps), else kMsgBadData. n: its count.
int32_t check_pair(const PairBytes& pair, int32_t* n = nullptr);
// Entry e (1..n) of a pair; kMsgBadData for a pair or entry that breaks
// the layout, or an e outside 1..n. out is changed only on success.
int32_t read_entry(const PairBytes& pair, int32_t e, ComponentEntry& out);

// KALON1's folder of the pairs: "..\P14\" from path-table entry 1.
std::string kalon1_database_folder();

// Creates the missing files of a pair: an index file with the count 0, an
// empty data file. 0, or kDatabaseBusy.
int32_t create_pair(std::string_view folder, ComponentKind kind);

// KALON1's append of component c of KALO (stored as the Part's record of
// it: partial-k flag from 0x1000 of flag word 1, sub-kind 3 as 1, format
// marker "1"), into the pair of the given kind, created when missing.
// 0, kDatabaseDuplicate, kDatabaseBusy or kMsgBadData (the pair, or a row
// whose layer count lies outside 0..12).
int32_t append_component(std::string_view folder, ComponentKind kind, int32_t c);

// KMP's append: a 200-byte index record as another pair holds it and its
// layer records (100 bytes each, as many as its layer count). Stored
// unchanged but for its first data record (bytes 4 to 7). Statuses as
// append_component.
int32_t append_record(std::string_view folder, ComponentKind kind, std::span<const uint8_t> index_record,
                      std::span<const uint8_t> data_records);

// The index records of entries 1..n, in index order. kDatabaseMissing when
// a file of the pair is missing (an empty pair gives 0 and no entries).
int32_t list_entries(std::string_view folder, ComponentKind kind, std::vector<ComponentIndexFile>& out);

// The index record number (2 .. n + 1) of the first entry of that name, or
// 0 for none, in found. Statuses as list_entries.
int32_t look_up(std::string_view folder, ComponentKind kind, const Text<23>& name, int32_t& found);

// Entry e (1..n) with its layers, checked. Statuses as list_entries, and
// kMsgBadData.
int32_t read_component(std::string_view folder, ComponentKind kind, int32_t e, ComponentEntry& out);
// The first entry of that name with its layers, looked up and read under
// one lock and from one reading of the pair, so that no other seat can move
// another entry under the name in between; found false (and status 0) when
// there is none. Statuses as read_component.
int32_t read_named(std::string_view folder, ComponentKind kind, const Text<23>& name, ComponentEntry& out,
                   bool& found);

// Reads entry e into component c of KALO as the catalogue choice copies it:
// every stored field, the layers, the adjustments of an entry of the older
// layout (format marker not "1": types, sub-kinds, material numbers), the
// window rules of options 23 and 24, flag word 1 with the kind bit of kind,
// and the area mass anew. The entry is read and checked whole before row c
// is touched: on any status but 0 the row stays as it was.
int32_t read_into_row(std::string_view folder, ComponentKind kind, int32_t e, int32_t c);
// The same for an entry already read.
void copy_entry_to_row(const ComponentEntry& entry, ComponentKind kind, int32_t c);

// Deletes the entry in index record s (2 .. n + 1): the later entries move
// up one record and their layers up by its layer count. 0, kDatabaseMissing,
// kDatabaseBusy or kMsgBadData (also for an s outside 2 .. n + 1).
int32_t delete_entry(std::string_view folder, ComponentKind kind, int32_t s);
// KMP's replace: the entry of the record's name goes and the record with
// its layers is appended behind the others, in one commit (the compacted
// pair and its journal, as a delete), so that a crash leaves the old entry
// or the new one, never neither. Without an entry of that name it is an
// append. Statuses as append_record and delete_entry.
int32_t replace_record(std::string_view folder, ComponentKind kind, std::span<const uint8_t> index_record,
                       std::span<const uint8_t> data_records);
// Deletes the first entry of that name, looked up under the same lock as
// the delete, so that an entry stored or deleted meanwhile by another
// writer never makes it delete a different entry. found := 1 when there
// was one; no entry of that name changes nothing (status 0). Statuses as
// delete_entry.
int32_t delete_named(std::string_view folder, ComponentKind kind, const Text<23>& name, int32_t& found);
// The same for several names in one compaction and one commit: for each
// name the first entry of it not taken by an earlier name goes; found[i]
// := 1 for the names that had one. On a status but 0 nothing is deleted
// and every found is 0.
int32_t delete_names(std::string_view folder, ComponentKind kind, std::span<const Text<23>> names,
                     std::vector<uint8_t>& found);

// Tests the three data files of the folder ("KLND2.$$$", "KLNF2.$$$",
// "KLNW2.$$$") and converts each in the older 76-byte layout (record 1
// ending in "0000000") to the current one, in its folder (Ttkonv's
// conversion). 0, kDatabaseBusy, or the I/O status of the first conversion
// that failed (reported; that file stays as it was).
int32_t Testold(std::string_view folder);

// The longest wait for the lock (tests shorten it).
std::chrono::milliseconds database_lock_wait();
void set_database_lock_wait(std::chrono::milliseconds wait);
