/*
 * Keeps building components in pairs of files: an index file whose record 0 holds the entry count,
 * and a data file with one record per layer. Callers take a lock on the folder, then work on both
 * files read whole into memory. An append writes its records behind the committed ones and raises
 * the count last. A delete or replace writes a new pair beside the old one and commits it with a
 * journal, which later openings carry through if it was cut off. Entries travel between the files
 * and the rows of the global kalo through the two record types.
 */
#include "programs/thermal/kdbase.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/files/openan.h"
#include "incl/kalo.h"
#include "platform/win/fsys.h"
#include "programs/thermal/rules.h"
#include "programs/thermal/ttkonv.h"

namespace {

// Both files are plain arrays of records of these sizes, so every file offset below is a record
// number times one of them.
constexpr std::size_t kIdx = ComponentIndexFile::kRecord;
constexpr std::size_t kDat = ComponentDataFile::kRecord;
constexpr int32_t kMaxLayers = KALO::kLayers;
constexpr uint8_t kMaxPattern = 6;
// Type bits 2 to 11 of flag word 2.
constexpr int32_t kTypeMask = 0xFFC;
// One lock file serves the whole folder, so a writer of the walls also holds up readers of the
// windows.
constexpr std::string_view kLockName = "KLNDB.LCK";
constexpr std::string_view kNoVapourFiller = "NNNNNNNN";
// Bytes 70 to 76 of record 1 of a data file in the older layout.
constexpr std::string_view kOldMark = "0000000";

std::chrono::milliseconds& lock_wait() {
    // One value for the whole process. A wait already running has worked out its deadline and does
    // not see a change.
    static std::chrono::milliseconds w{2000};
    return w;
}

// ---- Bytes -------------------------------------------------------------------

int32_t get_i32(const uint8_t* p) {
    // Least significant byte first, whatever the host: 2C 01 00 00 gives 300. The bytes are
    // widened to unsigned before the shift, so the top one never shifts into a sign bit.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
void put_i32(uint8_t* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
float get_f32(const uint8_t* p) {
    const auto u = static_cast<uint32_t>(get_i32(p));
    float f = 0.0f;
    // The bits are copied, not converted, so a stored NaN arrives as a NaN and the checks below
    // can find it.
    std::memcpy(&f, &u, 4);
    return f;
}
void put_f32(uint8_t* p, float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    put_i32(p, static_cast<int32_t>(u));
}
template <std::size_t N>
Text<N> get_text(const uint8_t* p) {
    Text<N> t;
    std::memcpy(t.data(), p, N);
    return t;
}
template <std::size_t N>
void put_text(uint8_t* p, const Text<N>& t) {
    std::memcpy(p, t.data(), N);
}

// ---- Files -------------------------------------------------------------------

std::string in_folder(std::string_view folder, std::string_view name) {
    std::string p(folder);
    // No separator is put behind a drive colon or an existing backslash, and an empty folder
    // leaves the bare name.
    if (!p.empty() && p.back() != '\\' && p.back() != ':') p += '\\';
    p += name;
    return p;
}

// The compacted files and the journal of a delete.
std::string scratch_name(std::string_view name) {
    // "KLND1.$$$" becomes "KLND1.NEU". The journal takes only the first four characters,
    // "KLND.JNL", so a single journal covers both files of a pair.
    return std::string(name.substr(0, name.find('.'))) + ".NEU";
}
std::string journal_name(ComponentKind kind) {
    return std::string(index_file_name(kind).substr(0, 4)) + ".JNL";
}

int read_file(const std::string& dos, std::vector<uint8_t>& out) {
    fsys::Fd fd;
    if (const int e = fsys::open(dos, O_RDONLY, 0, fd); e != 0) return e;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EISDIR;
    out.assign(static_cast<std::size_t>(st.st_size), 0);
    std::size_t got = 0;
    // A read may deliver less than asked or be interrupted by a signal, so it is repeated from the
    // bytes already received until the size is reached or the file ends.
    while (got < out.size()) {
        const ssize_t r = ::pread(fd.get(), out.data() + got, out.size() - got, static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    // If the file shrank after its size was taken, the unread zero bytes must not pass as records.
    out.resize(got);
    return 0;
}

// The advisory lock on the lock file, held while the object lives.
class PairLock {
public:
    PairLock() = default;
    ~PairLock() {
        if (fd_) ::flock(fd_.get(), LOCK_UN);
    }
    PairLock(const PairLock&) = delete;
    PairLock& operator=(const PairLock&) = delete;

    // 0, or kDatabaseBusy (not free in time, or a writer without a lock file).
    int32_t take(std::string_view folder, bool exclusive) {
        const std::string path = in_folder(folder, kLockName);
        int e = fsys::open(path, O_RDWR | O_CREAT, 0666, fd_);
        // Where the lock file may not be written, a read-only descriptor still does, because flock
        // does not depend on the open mode.
        if (e != 0) e = fsys::open(path, O_RDONLY, 0, fd_);
        if (e != 0) {
            // Without a lock file a reader goes on unlocked with 0, while a writer is refused.
            unlocked_ = true;
            return exclusive ? kDatabaseBusy : 0;
        }
        return wait_for(exclusive ? LOCK_EX : LOCK_SH);
    }
    // From exclusive to shared.
    int32_t share() { return fd_ ? wait_for(LOCK_SH) : 0; }
    // The lock file could not be opened: nobody can write the folder.
    bool unlocked() const { return unlocked_; }

private:
    int32_t wait_for(int operation) {
        const auto until = std::chrono::steady_clock::now() + lock_wait();
        for (;;) {
            // Polling without blocking keeps the wait bounded. The deadline is looked at only
            // after an attempt, so a wait of zero still tries once.
            if (::flock(fd_.get(), operation | LOCK_NB) == 0) return 0;
            if (errno != EWOULDBLOCK && errno != EINTR) return kDatabaseBusy;
            if (std::chrono::steady_clock::now() >= until) return kDatabaseBusy;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    fsys::Fd fd_;
    bool unlocked_ = false;
};

// Finishes a delete whose journal is there: the compacted data file, then
// the index file, over the old ones, then the journal goes. Without a
// journal the compacted files are left-overs and go (change only). 0 or
// the error number.
int finish_delete(std::string_view folder, ComponentKind kind, bool change) {
    const std::string journal = in_folder(folder, journal_name(kind));
    if (!fsys::exists(journal)) {
        // A reader that may not change the folder leaves left-overs alone. Without a journal they
        // were never committed, and the files under their own names are still the valid pair.
        if (!change) return 0;
        for (const std::string_view name : {data_file_name(kind), index_file_name(kind)}) {
            const std::string temp = in_folder(folder, scratch_name(name));
            if (fsys::exists(temp)) {
                if (const int e = fsys::unlink(temp); e != 0 && e != ENOENT) return e;
            }
        }
        return 0;
    }
    for (const std::string_view name : {data_file_name(kind), index_file_name(kind)}) {
        const std::string temp = in_folder(folder, scratch_name(name));
        // A compacted file that is gone was already renamed by an earlier, interrupted run. This
        // makes the whole step repeatable from any point.
        if (!fsys::exists(temp)) continue;
        if (const int e = fsys::rename(temp, in_folder(folder, name)); e != 0) return e;
    }
    // The journal goes last. If it went before both renames were done, the next writer would take
    // the remaining compacted file for a left-over and remove it, leaving new data beside an old
    // index.
    const int e = fsys::unlink(journal);
    return e == ENOENT ? 0 : e;
}

// The file of a pair that holds its committed state: the compacted one
// while a journal names it, else the file itself.
std::string committed_file(std::string_view folder, ComponentKind kind, std::string_view name) {
    // Chosen for each file separately: when the data file is already renamed and the index is not,
    // the data comes from its own name and the index from the compacted file, and both belong to
    // the new state.
    const std::string temp = in_folder(folder, scratch_name(name));
    if (fsys::exists(in_folder(folder, journal_name(kind))) && fsys::exists(temp)) return temp;
    return in_folder(folder, name);
}

// Reads both files of a pair (kDatabaseMissing when one is not there).
int32_t load_pair(std::string_view folder, ComponentKind kind, PairBytes& pair) {
    // Any read error counts as missing here, not just an absent file.
    if (read_file(committed_file(folder, kind, index_file_name(kind)), pair.index) != 0) return kDatabaseMissing;
    if (read_file(committed_file(folder, kind, data_file_name(kind)), pair.data) != 0) return kDatabaseMissing;
    return 0;
}

// A reader's start: the shared lock, a pending delete finished first (under
// the exclusive lock, when the folder lets it change), the pair read.
int32_t open_for_reading(std::string_view folder, ComponentKind kind, PairLock& lock, PairBytes& pair) {
    // Finishing a delete renames files, so it needs the exclusive lock, which is lowered to shared
    // before the pair is read.
    if (fsys::exists(in_folder(folder, journal_name(kind)))) {
        if (lock.take(folder, true) == 0) {
            // The result may be ignored: if a rename fails the journal stays, and load_pair then
            // picks the committed files through it.
            finish_delete(folder, kind, true);
            if (lock.share() != 0) return kDatabaseBusy;
        } else if (!lock.unlocked()) {
            // A lock that was not free in time ends the read. A lock file that cannot be opened
            // does not, and the pair is read as it stands.
            return kDatabaseBusy;
        }
    } else if (lock.take(folder, false) != 0) {
        return kDatabaseBusy;
    }
    return load_pair(folder, kind, pair);
}

// ---- Layout checks -------------------------------------------------------------

int32_t count_of(const PairBytes& pair) {
    if (pair.index.size() < kIdx) return -1;
    const int32_t n = get_i32(pair.index.data());
    const auto records = static_cast<int64_t>(pair.index.size() / kIdx);
    // Record 0 holds the count, so a file of 4 whole records can carry at most 3 entries. More
    // records than the count are accepted, since an interrupted append leaves them behind; -1
    // stands for an unusable index.
    return n >= 0 && n < records ? n : -1;
}
// A partial record at the end is not counted.
int32_t data_records(const PairBytes& pair) { return static_cast<int32_t>(pair.data.size() / kDat); }

const uint8_t* index_record(const PairBytes& pair, int32_t e) {
    // Entry e lies at record e counted from 0, behind the count record. look_up and delete_entry
    // count the same record from 1 and so call it e + 1.
    return pair.index.data() + static_cast<std::size_t>(e) * kIdx;
}

// The layer count and first record lie within the data file.
bool layers_in_file(int32_t layers, int32_t first, int32_t records) {
    // Three layers from record 8 need 7 + 3 = 10 records. The sum is taken in 64 bits because both
    // numbers come from the file, and an entry without layers may point just behind the last
    // record.
    return layers >= 0 && layers <= kMaxLayers && first >= 1 &&
           static_cast<int64_t>(first) - 1 + layers <= records;
}

bool is_nan(float f) { return std::isnan(f); }

bool values_sound(const ComponentIndexFile& r) {
    // NaN values are refused here because they would otherwise run on into the sums and
    // comparisons made once the entry is in a row.
    const float reals[] = {r.k, r.value5, r.value6, r.value7, r.rsi, r.r, r.rse};
    if (std::any_of(std::begin(reals), std::end(reals), is_nan)) return false;
    if (std::any_of(r.supplementary.begin(), r.supplementary.end(), is_nan)) return false;
    const int32_t types = r.type_bits & kTypeMask;
    // Exactly one type bit must be set. Clearing the lowest bit leaves zero for 0x010, but 0x020
    // for 0x030, which is refused.
    if (types == 0 || (types & (types - 1)) != 0) return false;
    // An entry without layers may still carry split layer 1.
    if (r.split_layer < 0 || r.split_layer > std::max(r.layers, 1)) return false;
    // A boundary layer behind the last layer is dropped when the entry is
    // read; one that is no layer at all breaks the record.
    if (r.boundary_layer > kMaxLayers) return false;
    const bool range = (r.range_word & KALO::kF3TwoPart) != 0;
    for (const int32_t l : r.range_layer) {
        // With the two-part flag both numbers must name layers of this entry. Without it 0 is
        // allowed, and so is a number above the entry's own layer count, up to kMaxLayers.
        if (range ? (l < 1 || l > r.layers) : (l < 0 || l > kMaxLayers)) return false;
    }
    return true;
}

bool values_sound(const ComponentDataFile& d) {
    if (std::any_of(d.value.begin(), d.value.end(), is_nan)) return false;
    if (std::any_of(d.vapour.begin(), d.vapour.end(), is_nan)) return false;
    return d.pattern <= kMaxPattern;
}

int32_t entry_of(const PairBytes& pair, int32_t e, ComponentEntry& out) {
    const int32_t n = count_of(pair);
    if (n < 0 || e < 1 || e > n) return kMsgBadData;
    // Built in a local and moved out only at the end, so the caller's entry stays unchanged when a
    // check fails.
    ComponentEntry entry;
    entry.index = ComponentIndexFile::decode(std::span<const uint8_t, kIdx>(index_record(pair, e), kIdx));
    // Must come before the loop, which forms pointers into the data bytes from these two numbers.
    if (!layers_in_file(entry.index.layers, entry.index.first, data_records(pair))) return kMsgBadData;
    if (!values_sound(entry.index)) return kMsgBadData;
    for (int32_t j = 0; j < entry.index.layers; ++j) {
        const uint8_t* p = pair.data.data() + static_cast<std::size_t>(entry.index.first - 1 + j) * kDat;
        entry.layers.push_back(ComponentDataFile::decode(std::span<const uint8_t, kDat>(p, kDat)));
        if (!values_sound(entry.layers.back())) return kMsgBadData;
    }
    out = std::move(entry);
    return 0;
}

// ---- Writing -------------------------------------------------------------------

int open_rw(const std::string& dos, fsys::Fd& fd) { return fsys::open(dos, O_RDWR, 0, fd); }

// The status of a write that failed: a full disk or quota apart.
int32_t write_status(int e) { return e == ENOSPC || e == EDQUOT ? kDatabaseFull : kDatabaseBusy; }

// Makes the missing files of a pair: the index with the count 0 whole under
// its name, the data file empty. 0 or the error number.
int make_missing(std::string_view folder, ComponentKind kind) {
    const std::string data = in_folder(folder, data_file_name(kind));
    const std::string index = in_folder(folder, index_file_name(kind));
    // Each file is made only if it is absent, so a call that stopped after the data file is
    // completed by the next one.
    if (!fsys::exists(data)) {
        fsys::Fd fd;
        if (const int e = fsys::open(data, O_WRONLY | O_CREAT, 0666, fd); e != 0) return e;
    }
    if (!fsys::exists(index)) {
        fsys::Replacement r;
        int e = r.begin(index);
        // A record of zero bytes reads as the count 0, which is already a valid empty index.
        if (e == 0) e = r.write(std::string(kIdx, '\0'));
        if (e == 0) e = r.commit();
        if (e != 0) return e;
    }
    return 0;
}

// A writer's start: the exclusive lock, a pending delete finished (or its
// left-overs removed), the missing files made when asked, the pair read.
int32_t open_for_writing(std::string_view folder, ComponentKind kind, bool make, PairLock& lock, PairBytes& pair) {
    if (lock.take(folder, true) != 0) return kDatabaseBusy;
    // Has to run before the pair is read: the writers below open the files under their own names,
    // and these hold the committed state only once no journal is pending.
    if (finish_delete(folder, kind, true) != 0) return kDatabaseBusy;
    if (make && make_missing(folder, kind) != 0) return kDatabaseBusy;
    const int32_t st = load_pair(folder, kind, pair);
    // After make_missing both files should be there, so a failed read is reported as busy rather
    // than as missing.
    if (st != 0) return make ? kDatabaseBusy : st;
    // Callers can use count_of afterwards without testing for -1.
    return count_of(pair) < 0 ? kMsgBadData : 0;
}

// The append under the lock: data records, index record n + 2, both out
// to the disk, then the count.
int32_t append_bytes(std::string_view folder, ComponentKind kind, std::array<uint8_t, kIdx> record,
                     std::span<const uint8_t> data) {
    // The layer count in the record must agree with the bytes handed over; this is tested before
    // the lock is taken or a file is made.
    const int32_t layers = get_i32(record.data());
    if (layers < 0 || layers > kMaxLayers || data.size() != static_cast<std::size_t>(layers) * kDat) {
        return kMsgBadData;
    }
    PairLock lock;
    PairBytes pair;
    if (const int32_t st = open_for_writing(folder, kind, true, lock, pair); st != 0) return st;
    const int32_t n = count_of(pair);
    int32_t free = 1;
    if (n > 0) {
        const uint8_t* last = index_record(pair, n);
        const int32_t last_layers = get_i32(last), last_first = get_i32(last + 4);
        if (!layers_in_file(last_layers, last_first, data_records(pair))) return kMsgBadData;
        // The first free data record follows the last entry's layers: first 8 with 3 layers gives
        // 11. This relies on the entries lying in the data file in index order, the rule
        // check_pair tests.
        free = last_first + last_layers;
    }
    for (int32_t e = 1; e <= n; ++e) {
        // All 23 bytes are compared, so letter case and padding count as part of the name.
        if (std::memcmp(index_record(pair, e) + ComponentIndexFile::kAtName,
                        record.data() + ComponentIndexFile::kAtName, 23) == 0) {
            return kDatabaseDuplicate;
        }
    }
    // The caller's first record number is replaced, as only the pair read under the lock tells
    // where the layers will go.
    put_i32(record.data() + ComponentIndexFile::kAtFirst, free);

    const std::string index_path = in_folder(folder, index_file_name(kind));
    const std::string data_path = in_folder(folder, data_file_name(kind));
    fsys::Fd ix, dt;
    if (open_rw(index_path, ix) != 0 || open_rw(data_path, dt) != 0) return kDatabaseBusy;
    // The count record and n entries come to n + 1 records, which is also the place of the new
    // one. With free = 11 the data goes behind 10 records.
    const auto index_end = static_cast<int64_t>(n + 1) * static_cast<int64_t>(kIdx);
    const auto data_end = static_cast<int64_t>(free - 1) * static_cast<int64_t>(kDat);
    // What an append that was cut off left behind the committed records.
    if (static_cast<int64_t>(pair.index.size()) > index_end && fsys::truncate(ix.get(), index_end) != 0) {
        return kDatabaseBusy;
    }
    if (static_cast<int64_t>(pair.data.size()) > data_end && fsys::truncate(dt.get(), data_end) != 0) {
        return kDatabaseBusy;
    }
    // Until the count is raised no reader looks at the new records, so a failure in any of these
    // writes leaves the old state valid.
    if (!data.empty()) {
        if (const int e = fsys::write_at(dt.get(), data_end, data.data(), data.size()); e != 0) return write_status(e);
    }
    if (const int e = fsys::write_at(ix.get(), index_end, record.data(), kIdx); e != 0) return write_status(e);
    // Both files must be on the disk before the count is written. Otherwise a power cut could
    // leave a count naming records that were never stored.
    if (const int e = fsys::sync(dt.get()); e != 0) return write_status(e);
    if (const int e = fsys::sync(ix.get()); e != 0) return write_status(e);
    uint8_t count[4];
    put_i32(count, n + 1);
    if (const int e = fsys::write_at(ix.get(), 0, count, 4); e != 0) return write_status(e);
    if (const int e = fsys::sync(ix.get()); e != 0) return write_status(e);
    uint8_t back[4] = {};
    // The count is read back, and the append is reported as done only if the file really shows n +
    // 1.
    if (::pread(ix.get(), back, 4, 0) != 4 || get_i32(back) != n + 1) return kDatabaseBusy;
    return 0;
}

// Writes a compacted file beside the old one, with the old one's mode, out
// to the disk.
int write_compacted(const std::string& old_path, const std::string& path, const std::vector<uint8_t>& bytes) {
    struct stat st {};
    // The permission bits of the old file are carried over, since the new file will take its
    // place. They are set by an explicit mode change below, because the mode given at creation is
    // narrowed by the process's mask.
    const mode_t mode = fsys::stat(old_path, st) == 0 ? (st.st_mode & 07777) : 0666;
    fsys::Fd fd;
    // Truncating drops what an earlier attempt may have left under this name.
    int e = fsys::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600, fd);
    if (e == 0 && !bytes.empty()) e = fsys::write_all(fd.get(), bytes.data(), bytes.size());
    if (e == 0) e = fsys::change_mode(fd.get(), mode);
    if (e == 0) e = fsys::sync(fd.get());
    return e;
}

bool old_layout_record(const std::vector<uint8_t>& bytes) {
    // The length is tested first, so the look at offset 69, which is byte 70 counted from one,
    // stays inside the buffer.
    return bytes.size() >= static_cast<std::size_t>(kOldCatalogueRecord) &&
           std::string_view(reinterpret_cast<const char*>(bytes.data()) + 69, kOldMark.size()) == kOldMark;
}

// Renumbers the four numbers of a material code of the older layout.
void renumber_material(Text<27>& code) {
    if (code(12) == '1') return;
    struct Field {
        int32_t from, to;
    };
    for (const Field f : {Field{14, 15}, Field{16, 19}, Field{20, 23}, Field{24, 27}}) {
        const int32_t v = material_int(code, f.from, f.to);
        // Numbers from 112 move up by one and those above 406 by two: 111 stays, 112 becomes 113,
        // 406 becomes 407 and 407 becomes 409.
        const int32_t nv = v > 406 ? v + 2 : (v >= 112 ? v + 1 : v);
        const int width = f.to - f.from + 1;
        // A number that would outgrow its field stays as it was: 9998 would need five digits.
        if (nv == v || nv >= (width == 2 ? 100 : 10000)) continue;
        std::string digits = std::to_string(nv);
        // Filled with blanks from the left to the full width, so 113 in a field of four is " 113"
        // and the columns behind it do not move.
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
        code.set_slice(static_cast<std::size_t>(f.from), static_cast<std::size_t>(f.to), digits);
    }
}

}  // namespace

// ---- Records ---------------------------------------------------------------------

int32_t component_kind_of(int32_t kind_flags) {
    // Later tests win, so wall and window bits together give 3; without any of the three bits the
    // result is 0.
    int32_t kind = 0;
    if (kind_flags & KALO::kKindWall) kind = 1;
    if (kind_flags & KALO::kKindCeiling) kind = 2;
    if (kind_flags & KALO::kKindWindow) kind = 3;
    return kind;
}

std::string_view index_file_name(ComponentKind kind) {
    switch (kind) {
        case ComponentKind::ceilings: return "KLND1.$$$";
        case ComponentKind::windows: return "KLNF1.$$$";
        case ComponentKind::walls: break;
    }
    // Any kind other than ceilings and windows ends at the wall files.
    return "KLNW1.$$$";
}

std::string_view data_file_name(ComponentKind kind) {
    switch (kind) {
        case ComponentKind::ceilings: return "KLND2.$$$";
        case ComponentKind::windows: return "KLNF2.$$$";
        case ComponentKind::walls: break;
    }
    return "KLNW2.$$$";
}

void ComponentIndexFile::encode(std::span<uint8_t, kRecord> out) const {
    // Each field is written at its own offset instead of copying the object, so neither padding
    // nor the host's byte order gets into the file. decode must stay the mirror image: a field
    // added to one needs the same offset in the other.
    uint8_t* p = out.data();
    put_i32(p + kAtLayers, layers);
    put_i32(p + kAtFirst, first);
    put_text(p + kAtName, name);
    put_f32(p + kAtK, k);
    put_i32(p + kAtSideTemp, side_temp[0]);
    put_i32(p + kAtSideTemp + 4, side_temp[1]);
    put_i32(p + kAtSplit, split_layer);
    put_i32(p + kAtTypeBits, type_bits);
    put_f32(p + kAtValue5, value5);
    for (std::size_t i = 0; i < supplementary.size(); ++i) put_f32(p + kAtSupplementary + 4 * i, supplementary[i]);
    put_i32(p + kAtRangeWord, range_word);
    put_i32(p + kAtRangeLayers, range_layer[0]);
    put_i32(p + kAtRangeLayers + 4, range_layer[1]);
    p[kAtPartialK] = partial_k;
    put_f32(p + kAtValue6, value6);
    put_f32(p + kAtValue7, value7);
    put_f32(p + kAtRsi, rsi);
    put_f32(p + kAtR, r);
    put_f32(p + kAtRse, rse);
    put_text(p + kAtTexts, text[0]);
    put_text(p + kAtTexts + 30, text[1]);
    p[kAtMarker] = static_cast<uint8_t>(marker);
    p[kAtSubKind] = sub_kind;
    p[kAtBoundary] = boundary_layer;
    // Carried along as raw bytes, so a record that is decoded and encoded again keeps them.
    std::memcpy(p + kAtReserved, reserved.data(), reserved.size());
}

ComponentIndexFile ComponentIndexFile::decode(std::span<const uint8_t, kRecord> in) {
    const uint8_t* p = in.data();
    ComponentIndexFile r;
    r.layers = get_i32(p + kAtLayers);
    r.first = get_i32(p + kAtFirst);
    r.name = get_text<23>(p + kAtName);
    r.k = get_f32(p + kAtK);
    r.side_temp = {get_i32(p + kAtSideTemp), get_i32(p + kAtSideTemp + 4)};
    r.split_layer = get_i32(p + kAtSplit);
    r.type_bits = get_i32(p + kAtTypeBits);
    r.value5 = get_f32(p + kAtValue5);
    for (std::size_t i = 0; i < r.supplementary.size(); ++i) r.supplementary[i] = get_f32(p + kAtSupplementary + 4 * i);
    r.range_word = get_i32(p + kAtRangeWord);
    r.range_layer = {get_i32(p + kAtRangeLayers), get_i32(p + kAtRangeLayers + 4)};
    r.partial_k = p[kAtPartialK];
    r.value6 = get_f32(p + kAtValue6);
    r.value7 = get_f32(p + kAtValue7);
    r.rsi = get_f32(p + kAtRsi);
    r.r = get_f32(p + kAtR);
    r.rse = get_f32(p + kAtRse);
    r.text = {get_text<30>(p + kAtTexts), get_text<30>(p + kAtTexts + 30)};
    r.marker = static_cast<char>(p[kAtMarker]);
    r.sub_kind = p[kAtSubKind];
    r.boundary_layer = p[kAtBoundary];
    std::memcpy(r.reserved.data(), p + kAtReserved, r.reserved.size());
    return r;
}

void ComponentDataFile::encode(std::span<uint8_t, kRecord> out) const {
    uint8_t* p = out.data();
    put_text(p + kAtText, text);
    for (std::size_t i = 0; i < value.size(); ++i) put_f32(p + kAtValues + 4 * i, value[i]);
    put_text(p + kAtMaterial, material);
    p[kAtPattern] = pattern;
    if (has_vapour) {
        put_f32(p + kAtVapour, vapour[0]);
        put_f32(p + kAtVapour + 4, vapour[1]);
    } else {
        // Without vapour values the filler takes the place of the two numbers, and decode tells
        // the two cases apart by the first byte alone.
        std::memcpy(p + kAtVapour, kNoVapourFiller.data(), kNoVapourFiller.size());
    }
    std::memset(p + kAtFiller, kNoVapour, kRecord - kAtFiller);
}

ComponentDataFile ComponentDataFile::decode(std::span<const uint8_t, kRecord> in) {
    const uint8_t* p = in.data();
    ComponentDataFile d;
    d.text = get_text<25>(p + kAtText);
    for (std::size_t i = 0; i < d.value.size(); ++i) d.value[i] = get_f32(p + kAtValues + 4 * i);
    d.material = get_text<27>(p + kAtMaterial);
    d.pattern = p[kAtPattern];
    d.has_vapour = p[kAtVapour] != static_cast<uint8_t>(kNoVapour);
    // Without stored values the vapour array keeps the defaults of a new object.
    if (d.has_vapour) d.vapour = {get_f32(p + kAtVapour), get_f32(p + kAtVapour + 4)};
    return d;
}

// ---- Checks on bytes -------------------------------------------------------------

int32_t check_pair(const PairBytes& pair, int32_t* n_out) {
    const int32_t n = count_of(pair);
    if (n < 0) return kMsgBadData;
    // Stricter than reading one entry: the layers must follow each other without gap or overlap.
    // Entries with 3, 0 and 2 layers must start at records 1, 4 and 4.
    int32_t next = 1;
    for (int32_t e = 1; e <= n; ++e) {
        ComponentEntry entry;
        if (entry_of(pair, e, entry) != 0 || entry.index.first != next) return kMsgBadData;
        next += entry.index.layers;
    }
    // Written only when the whole pair is in order; the pointer may be null.
    if (n_out != nullptr) *n_out = n;
    return 0;
}

int32_t read_entry(const PairBytes& pair, int32_t e, ComponentEntry& out) { return entry_of(pair, e, out); }

// ---- Operations --------------------------------------------------------------------

std::string kalon1_database_folder() {
    constexpr std::string_view rel = "..\\P14\\";
    std::string full;
    openan_full_path(1, static_cast<int32_t>(rel.size()), rel, full);
    return full;
}

int32_t create_pair(std::string_view folder, ComponentKind kind) {
    PairLock lock;
    PairBytes pair;
    const int32_t st = open_for_writing(folder, kind, true, lock, pair);
    // Only the presence of the files is asked for, so an existing pair with an unusable count is
    // left as it is and still gives 0.
    return st == kMsgBadData ? 0 : st;
}

int32_t append_component(std::string_view folder, ComponentKind kind, int32_t c) {
    if (!KALO::valid_component(c)) return kMsgBadData;
    const int32_t n = kalo.layer_count(c);
    if (n < 0 || n > kMaxLayers) return kMsgBadData;
    ComponentIndexFile r;
    // The first record number is left open here, because append_bytes fills it in once it holds
    // the lock.
    r.layers = n;
    r.name = kalo.comp_name(c);
    r.k = kalo.comp_value(c, KALO::kK);
    r.side_temp = {kalo.side_temp(c, 1), kalo.side_temp(c, 2)};
    r.split_layer = kalo.split_layer(c);
    r.type_bits = kalo.type_bits(c);
    r.value5 = kalo.comp_value(c, KALO::kValue5);
    // The kalo accessors count from 1 and the arrays of the record from 0, hence the shift here
    // and in the layer loop.
    for (int32_t i = 1; i <= KALO::kInsertValues; ++i) r.supplementary[static_cast<std::size_t>(i - 1)] = kalo.insert_value(c, i);
    r.range_word = kalo.flag3(c);
    r.range_layer = {kalo.zone_layer(c, 1), kalo.zone_layer(c, 2)};
    // This flag is a bit of the kind word in the row, but a byte of its own in the record.
    r.partial_k = kalo.has_kind(c, KALO::kKindPartialK) ? 1 : 0;
    r.value6 = kalo.comp_value(c, KALO::kRField);
    r.value7 = kalo.comp_value(c, KALO::kRZone);
    r.rsi = kalo.comp_value(c, KALO::kRsi);
    r.r = kalo.comp_value(c, KALO::kR);
    r.rse = kalo.comp_value(c, KALO::kRse);
    r.text = {kalo.comp_text(c, 1), kalo.comp_text(c, 2)};
    // Sub-kind 3 is stored as 1, so it comes back from the file as 1.
    r.sub_kind = kalo.sub_kind(c) == 3 ? 1 : kalo.sub_kind(c);
    r.boundary_layer = kalo.boundary_layer(c);
    std::array<uint8_t, kIdx> record{};
    r.encode(record);

    std::vector<uint8_t> data(static_cast<std::size_t>(n) * kDat);
    for (int32_t j = 1; j <= n; ++j) {
        ComponentDataFile d;
        d.text = kalo.layer_text(c, j);
        for (int32_t v = 1; v <= KALO::kLayerValues; ++v) d.value[static_cast<std::size_t>(v - 1)] = kalo.layer_value(c, j, v);
        d.material = kalo.material_code(c, j);
        d.pattern = kalo.pattern(c, j);
        d.vapour = {kalo.vapour(c, j, 1), kalo.vapour(c, j, 2)};
        d.encode(std::span<uint8_t, kDat>(data.data() + static_cast<std::size_t>(j - 1) * kDat, kDat));
    }
    return append_bytes(folder, kind, record, data);
}

int32_t append_record(std::string_view folder, ComponentKind kind, std::span<const uint8_t> index_record,
                      std::span<const uint8_t> data_records) {
    // The copy below goes into an array of fixed size, so the length has to be right first.
    if (index_record.size() != kIdx) return kMsgBadData;
    std::array<uint8_t, kIdx> record{};
    std::copy(index_record.begin(), index_record.end(), record.begin());
    return append_bytes(folder, kind, record, data_records);
}

int32_t list_entries(std::string_view folder, ComponentKind kind, std::vector<ComponentIndexFile>& out) {
    PairLock lock;
    PairBytes pair;
    if (const int32_t st = open_for_reading(folder, kind, lock, pair); st != 0) return st;
    const int32_t n = count_of(pair);
    if (n < 0) return kMsgBadData;
    // Cleared only after a successful read; on an error the caller keeps its former list.
    out.clear();
    for (int32_t e = 1; e <= n; ++e) {
        // Decoded without the checks of entry_of, so an entry that read_component refuses can
        // still appear in the list.
        out.push_back(ComponentIndexFile::decode(std::span<const uint8_t, kIdx>(index_record(pair, e), kIdx)));
    }
    return 0;
}

namespace {

// The first entry (1..n) of that name in the pair, 0 for none, -1 for a
// negative count.
int32_t entry_named(const PairBytes& pair, const Text<23>& name) {
    const int32_t n = count_of(pair);
    if (n < 0) return -1;
    for (int32_t e = 1; e <= n; ++e) {
        // The search runs in index order and stops at the first match.
        if (std::memcmp(index_record(pair, e) + ComponentIndexFile::kAtName, name.data(), 23) == 0) return e;
    }
    return 0;
}

}  // namespace

int32_t look_up(std::string_view folder, ComponentKind kind, const Text<23>& name, int32_t& found) {
    found = 0;
    PairLock lock;
    PairBytes pair;
    if (const int32_t st = open_for_reading(folder, kind, lock, pair); st != 0) return st;
    const int32_t e = entry_named(pair, name);
    if (e < 0) return kMsgBadData;
    // The result is the index record number counted from 1, with the count record as number 1. The
    // first entry gives 2, the form delete_entry expects, while read_component wants the entry
    // number itself.
    if (e > 0) found = e + 1;
    return 0;
}

int32_t read_component(std::string_view folder, ComponentKind kind, int32_t e, ComponentEntry& out) {
    PairLock lock;
    PairBytes pair;
    if (const int32_t st = open_for_reading(folder, kind, lock, pair); st != 0) return st;
    return entry_of(pair, e, out);
}

int32_t read_named(std::string_view folder, ComponentKind kind, const Text<23>& name, ComponentEntry& out,
                   bool& found) {
    found = false;
    PairLock lock;
    PairBytes pair;
    if (const int32_t st = open_for_reading(folder, kind, lock, pair); st != 0) return st;
    // The search and the read use the same bytes under one lock, so the entry number cannot shift
    // in between.
    const int32_t e = entry_named(pair, name);
    if (e < 0) return kMsgBadData;
    // A name that is not there is no error: the status is 0 and found is false. An entry that
    // fails its checks gives an error with found true.
    found = e > 0;
    return found ? entry_of(pair, e, out) : 0;
}

int32_t read_into_row(std::string_view folder, ComponentKind kind, int32_t e, int32_t c) {
    if (!KALO::valid_component(c)) return kMsgBadData;
    ComponentEntry entry;
    // The entry is read and checked completely before the row is touched, so a failure leaves the
    // row as it was.
    if (const int32_t st = read_component(folder, kind, e, entry); st != 0) return st;
    copy_entry_to_row(entry, kind, c);
    return 0;
}

void copy_entry_to_row(const ComponentEntry& entry, ComponentKind kind, int32_t c) {
    if (!KALO::valid_component(c)) return;
    const ComponentIndexFile& r = entry.index;
    // The number of layers comes from the records actually held, not from the count field, so the
    // loop below cannot run past them.
    const int32_t n = std::clamp<int32_t>(static_cast<int32_t>(entry.layers.size()), 0, kMaxLayers);
    // The stored fields.
    kalo.comp_name(c) = r.name;
    kalo.comp_value(c, KALO::kK) = r.k;
    kalo.side_temp(c, 1) = r.side_temp[0];
    kalo.side_temp(c, 2) = r.side_temp[1];
    kalo.split_layer(c) = r.split_layer;
    kalo.type_bits(c) = r.type_bits;
    kalo.comp_value(c, KALO::kValue5) = r.value5;
    for (int32_t i = 1; i <= KALO::kInsertValues; ++i) kalo.insert_value(c, i) = r.supplementary[static_cast<std::size_t>(i - 1)];
    kalo.flag3(c) = r.range_word;
    kalo.zone_layer(c, 1) = r.range_layer[0];
    kalo.zone_layer(c, 2) = r.range_layer[1];
    kalo.comp_value(c, KALO::kRField) = r.value6;
    kalo.comp_value(c, KALO::kRZone) = r.value7;
    kalo.comp_value(c, KALO::kRsi) = r.rsi;
    kalo.comp_value(c, KALO::kR) = r.r;
    kalo.comp_value(c, KALO::kRse) = r.rse;
    kalo.comp_text(c, 1) = r.text[0];
    kalo.comp_text(c, 2) = r.text[1];
    kalo.sub_kind(c) = r.sub_kind;
    kalo.boundary_layer(c) = r.boundary_layer;

    kalo.layer_count(c) = n;
    // The row may still hold another component, so flags and conditions are reset before they are
    // set from the record.
    kalo.kind_flags(c) &= ~KALO::kKindPartialK;
    kalo.cond_flags(c) = 0;
    // The index record carries no climate, so both temperatures get fixed starting values.
    kalo.climate(c, KALO::kClimOutTemp) = -100;
    kalo.climate(c, KALO::kClimInTemp) = 200;
    // Boundary layer 6 in an entry of 4 layers becomes 0. The condition flag is taken from the
    // corrected number, so this order matters.
    if (kalo.boundary_layer(c) > n) kalo.boundary_layer(c) = 0;
    if (kalo.boundary_layer(c) != 0) kalo.cond_flags(c) |= KALO::kCondBoundary;
    if (r.partial_k == 1) kalo.kind_flags(c) |= KALO::kKindPartialK;

    // The layers, before anything is computed from them.
    const bool old = r.marker != ComponentIndexFile::kCurrentMarker;
    for (int32_t j = 1; j <= n; ++j) {
        const ComponentDataFile& d = entry.layers[static_cast<std::size_t>(j - 1)];
        kalo.layer_text(c, j) = d.text;
        for (int32_t v = 1; v <= KALO::kLayerValues; ++v) kalo.layer_value(c, j, v) = d.value[static_cast<std::size_t>(v - 1)];
        kalo.material_code(c, j) = d.material;
        kalo.pattern(c, j) = d.pattern;
        kalo.vapour(c, j, 1) = d.vapour[0];
        kalo.vapour(c, j, 2) = d.vapour[1];
        // Only the copy in the row is renumbered. The file keeps the old numbers, so each reading
        // converts them afresh.
        if (old && kind != ComponentKind::windows) renumber_material(kalo.material_code(c, j));
    }

    // The kind shown.
    kalo.kind_flags(c) |= KALO::kKindDefined;
    kalo.kind_flags(c) &= ~(KALO::kKindNoLayers | KALO::kKindWall | KALO::kKindCeiling | KALO::kKindWindow);
    // All three kind bits were cleared just before, so the row ends with exactly the kind of the
    // files it was read from.
    kalo.kind_flags(c) |= 1 << (static_cast<int32_t>(kind) + 1);

    if (old) {
        int32_t& types = kalo.type_bits(c);
        // Must come before the sub-kinds are chosen, because the test for type 9 below has to
        // catch the entries moved over from type 7.
        if (types & KALO::type_bit(7)) types = (types & ~KALO::type_bit(7)) | KALO::type_bit(9);
        kalo.boundary_layer(c) = 0;
        kalo.sub_kind(c) = 0;
        const float rse = kalo.comp_value(c, KALO::kRse);
        // A float never holds 0.08 exactly, so the test allows a margin: 0.0795 still counts,
        // 0.082 does not.
        const bool rse_008 = std::fabs(rse - 0.08f) < 0.001f;
        if (kalo.has_type(c, 1)) kalo.sub_kind(c) = rse_008 ? 2 : 1;
        if (kalo.has_type(c, 6)) kalo.sub_kind(c) = rse_008 ? 12 : 11;
        if (kalo.has_type(c, 9)) kalo.sub_kind(c) = std::fabs(rse) < 0.001f ? 21 : 22;
        Kpralf(c, 0);
        if (kalo.flag3(c) & KALO::kF3TwoPart) {
            int32_t bs = 0, be = 0, vs = 0, ve = 0, error = 0;
            Kln1kd(c, n, bs, be, vs, ve, error);
        } else if (!kalo.has_type(c, KALO::kTypeTransparent)) {
            const float sum = kalo.comp_value(c, KALO::kRse) + kalo.comp_value(c, KALO::kRsi) + kalo.comp_value(c, KALO::kR);
            // The k value is the reciprocal of the summed resistances: 0.04 + 0.13 + 1.83 = 2.00
            // gives 0.5. With a sum of zero the stored value stays, which avoids the division by
            // zero.
            if (sum > 0.0f) kalo.comp_value(c, KALO::kK) = 1.0f / sum;
        }
        // The flag may have been set above from the stored boundary layer, which an old record has
        // since lost.
        kalo.cond_flags(c) &= static_cast<uint8_t>(~KALO::kCondBoundary);
    }

    if (kalo.has_type(c, KALO::kTypeTransparent)) {
        // The sub-kind of a transparent component follows the project's options, not just the
        // file: with either option on, 0 becomes 41; with both off, any positive value returns to
        // 0.
        const bool options = kalo.word(KALO::kWordSimplified) == 1 || kalo.word(KALO::kWordAlteration) == 1;
        if (kalo.sub_kind(c) == 0 && options) {
            kalo.sub_kind(c) = 41;
            kalo.layer_value(c, 1, KALO::kLvWindowOrient) = 0.0f;
            kalo.layer_value(c, 1, KALO::kLvWindowArea) = 0.0f;
            Kpkeq(c);
        } else if (kalo.sub_kind(c) > 0 && !options) {
            kalo.sub_kind(c) = 0;
        }
    }

    if (kind != ComponentKind::windows) {
        int32_t fixed = 0;
        float k_perm = 0.0f;
        // The results in fixed and k_perm are not used here.
        Kpflma(c, kalo.comp_value(c, KALO::kMass), fixed, k_perm, n, 0);
    }
}

namespace {

int32_t compact_locked(std::string_view folder, ComponentKind kind, const PairBytes& pair,
                       const std::vector<bool>& gone, std::span<const uint8_t> add_index,
                       std::span<const uint8_t> add_data);

// The delete of index record s on a pair read under the writer's lock,
// with an entry appended behind the others in the same commit when one is
// given (a replace).
int32_t delete_locked(std::string_view folder, ComponentKind kind, const PairBytes& pair, int32_t s,
                      std::span<const uint8_t> add_index = {}, std::span<const uint8_t> add_data = {}) {
    const int32_t n = count_of(pair);
    // s counts from 1 including the count record, so s = 2 is the first entry and s = 1 is
    // refused.
    if (s < 2 || s > n + 1) return kMsgBadData;
    // One element more than there are entries, so entry e is marked at gone[e]; element 0 stays
    // unused.
    std::vector<bool> gone(static_cast<std::size_t>(n) + 1, false);
    gone[static_cast<std::size_t>(s - 1)] = true;
    return compact_locked(folder, kind, pair, gone, add_index, add_data);
}

// The pair without the entries e marked in gone (1..n), an entry appended
// when one is given, committed through the journal.
int32_t compact_locked(std::string_view folder, ComponentKind kind, const PairBytes& pair,
                       const std::vector<bool>& gone, std::span<const uint8_t> add_index,
                       std::span<const uint8_t> add_data) {
    const int32_t n = count_of(pair);
    const auto removed = static_cast<int32_t>(std::count(gone.begin(), gone.end(), true));

    // The pair without those entries, its layers in order from record 1.
    PairBytes fresh;
    fresh.index.assign(pair.index.begin(), pair.index.begin() + kIdx);
    // Record 0 is taken over whole and only its count is changed: 5 entries with one removed and
    // one added stay at 5.
    put_i32(fresh.index.data(), n - removed + (add_index.empty() ? 0 : 1));
    for (int32_t e = 1; e <= n; ++e) {
        const uint8_t* rec = index_record(pair, e);
        const int32_t layers = get_i32(rec), first = get_i32(rec + 4);
        // Checked for entries to be removed as well. Nothing has been written so far, so a refusal
        // leaves the pair untouched.
        if (!layers_in_file(layers, first, data_records(pair))) return kMsgBadData;
        if (gone[static_cast<std::size_t>(e)]) continue;
        const std::size_t at = fresh.index.size();
        fresh.index.insert(fresh.index.end(), rec, rec + kIdx);
        // The layers close up, so each kept entry gets a new start. With 3, 2 and 4 layers the
        // third entry starts at record 6; once the second is gone it starts at 3 + 1 = 4.
        put_i32(fresh.index.data() + at + 4, static_cast<int32_t>(fresh.data.size() / kDat) + 1);
        const auto from = pair.data.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(first - 1) * kDat);
        // Records are copied byte for byte without decoding, so their contents cannot change on
        // the way.
        fresh.data.insert(fresh.data.end(), from, from + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(layers) * kDat));
    }
    if (!add_index.empty()) {
        const std::size_t at = fresh.index.size();
        fresh.index.insert(fresh.index.end(), add_index.begin(), add_index.end());
        put_i32(fresh.index.data() + at + 4, static_cast<int32_t>(fresh.data.size() / kDat) + 1);
        fresh.data.insert(fresh.data.end(), add_data.begin(), add_data.end());
    }

    const std::string index_path = in_folder(folder, index_file_name(kind));
    const std::string data_path = in_folder(folder, data_file_name(kind));
    const std::string index_temp = in_folder(folder, scratch_name(index_file_name(kind)));
    const std::string data_temp = in_folder(folder, scratch_name(data_file_name(kind)));
    // Both new files must be complete and on the disk before the journal appears, because from
    // then on they replace the old ones without further checks.
    int e = write_compacted(data_path, data_temp, fresh.data);
    if (e == 0) e = write_compacted(index_path, index_temp, fresh.index);
    if (e != 0) {
        // Without a journal the old pair is still the valid one, so the attempt is simply cleared
        // away.
        fsys::unlink(data_temp);
        fsys::unlink(index_temp);
        return write_status(e);
    }
    // The journal commits the delete: from here on every open finishes it.
    {
        fsys::Replacement journal;
        e = journal.begin(in_folder(folder, journal_name(kind)));
        // finish_delete goes by the journal's existence alone; the names written into it are not
        // read back here.
        if (e == 0) e = journal.write(std::string(scratch_name(data_file_name(kind))) + " " +
                                      std::string(data_file_name(kind)) + "\r\n" +
                                      scratch_name(index_file_name(kind)) + " " +
                                      std::string(index_file_name(kind)) + "\r\n");
        if (e == 0) e = journal.commit();
        if (e != 0) {
            fsys::unlink(data_temp);
            fsys::unlink(index_temp);
            return write_status(e);
        }
    }
    // A busy status at this point comes after the commit: the journal is still there, and the next
    // opening carries the change through.
    return finish_delete(folder, kind, true) == 0 ? 0 : kDatabaseBusy;
}

}  // namespace

int32_t delete_entry(std::string_view folder, ComponentKind kind, int32_t s) {
    PairLock lock;
    PairBytes pair;
    // A delete makes no files, so a pair that does not exist is reported as missing.
    if (const int32_t st = open_for_writing(folder, kind, false, lock, pair); st != 0) return st;
    return delete_locked(folder, kind, pair, s);
}

int32_t replace_record(std::string_view folder, ComponentKind kind, std::span<const uint8_t> index_record_bytes,
                       std::span<const uint8_t> data_records) {
    if (index_record_bytes.size() != kIdx) return kMsgBadData;
    const int32_t layers = get_i32(index_record_bytes.data());
    if (layers < 0 || layers > kMaxLayers || data_records.size() != static_cast<std::size_t>(layers) * kDat) {
        return kMsgBadData;
    }
    {
        // The block gives the lock back before append_record takes its own. Two descriptors of one
        // process block each other under flock, so holding on here would let the append run out of
        // time.
        PairLock lock;
        PairBytes pair;
        if (const int32_t st = open_for_writing(folder, kind, true, lock, pair); st != 0) return st;
        const int32_t n = count_of(pair);
        for (int32_t e = 1; e <= n; ++e) {
            if (std::memcmp(index_record(pair, e) + ComponentIndexFile::kAtName,
                            index_record_bytes.data() + ComponentIndexFile::kAtName, 23) != 0) {
                continue;
            }
            // The old entry goes and the new one comes in a single commit, so no reader finds the
            // name absent. The replaced entry moves to the end, and the entries behind its old
            // place move up by one.
            return delete_locked(folder, kind, pair, e + 1, index_record_bytes, data_records);
        }
    }
    // Another writer may have added the name after the lock was released; append_bytes looks again
    // under its own lock and then answers kDatabaseDuplicate.
    return append_record(folder, kind, index_record_bytes, data_records);
}

int32_t delete_names(std::string_view folder, ComponentKind kind, std::span<const Text<23>> names,
                     std::vector<uint8_t>& found) {
    found.assign(names.size(), 0);
    PairLock lock;
    PairBytes pair;
    if (const int32_t st = open_for_writing(folder, kind, false, lock, pair); st != 0) return st;
    const int32_t n = count_of(pair);
    std::vector<bool> gone(static_cast<std::size_t>(n) + 1, false);
    bool any = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (int32_t e = 1; e <= n; ++e) {
            // Entries already marked are passed over. A name given twice thus takes a second entry
            // of that name, or leaves its found flag at 0 when there is only one.
            if (gone[static_cast<std::size_t>(e)] ||
                std::memcmp(index_record(pair, e) + ComponentIndexFile::kAtName, names[i].data(), 23) != 0) {
                continue;
            }
            gone[static_cast<std::size_t>(e)] = true;
            found[i] = 1;
            any = true;
            break;
        }
    }
    // Without a match the files are not rewritten.
    if (!any) return 0;
    // All marked entries go in one rewrite and one commit, so either the whole set is deleted or
    // none of it.
    const int32_t st = compact_locked(folder, kind, pair, gone, {}, {});
    // The flags were set while marking and are taken back when the delete fails.
    if (st != 0) found.assign(names.size(), 0);
    return st;
}

int32_t delete_named(std::string_view folder, ComponentKind kind, const Text<23>& name, int32_t& found) {
    found = 0;
    PairLock lock;
    PairBytes pair;
    if (const int32_t st = open_for_writing(folder, kind, false, lock, pair); st != 0) return st;
    const int32_t n = count_of(pair);
    for (int32_t e = 1; e <= n; ++e) {
        if (std::memcmp(index_record(pair, e) + ComponentIndexFile::kAtName, name.data(), 23) != 0) continue;
        // Says that the name was there and stays 1 even if the delete then fails, so the status
        // has to be looked at too.
        found = 1;
        return delete_locked(folder, kind, pair, e + 1);
    }
    return 0;
}

int32_t Testold(std::string_view folder) {
    PairLock lock;
    // One exclusive lock covers all three pairs for the whole run, the conversions included.
    if (lock.take(folder, true) != 0) return kDatabaseBusy;
    for (const ComponentKind kind : {ComponentKind::walls, ComponentKind::ceilings, ComponentKind::windows}) {
        // Pending deletes are finished for every pair before any conversion. A compacted file left
        // waiting would otherwise be renamed over a converted data file later.
        if (finish_delete(folder, kind, true) != 0) return kDatabaseBusy;
    }
    int32_t status = 0;
    for (const ComponentKind kind : {ComponentKind::ceilings, ComponentKind::windows, ComponentKind::walls}) {
        const std::string path = in_folder(folder, data_file_name(kind));
        std::vector<uint8_t> bytes;
        // Files that are absent, unreadable or not in the older layout are passed over and do not
        // affect the status.
        if (!fsys::exists(path) || read_file(path, bytes) != 0 || !old_layout_record(bytes)) continue;
        const int32_t io = convert_catalogue(path);
        // The first error is kept, but the remaining files are still converted.
        if (status == 0) status = io;
    }
    return status;
}

std::chrono::milliseconds database_lock_wait() { return lock_wait(); }
void set_database_lock_wait(std::chrono::milliseconds wait) { lock_wait() = wait; }
