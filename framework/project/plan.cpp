/*
 * Keeps the plan file in memory as an editable table beside a copy of what was read, and writes
 * back just the records where the two differ. Plnini measures the file, Plnlad loads it by those
 * measures, Plwr edits the table or writes straight to a unit, and Plnfre or Plnrld stores the
 * changes. Table, sizes and flags live in skd_pos, so order matters: the path table must name the
 * plan folder before the file is measured, and the measures must stand before the load. The last
 * routines number and open output files.
 */
#include "framework/project/plan.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "framework/files/layout.h"
#include "framework/files/openan.h"
#include "framework/project/pfad.h"
#include "framework/files/print.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "incl/qwmeta.h"
#include "platform/omnilib/omnilib.h"
#include "platform/win/fsys.h"

namespace {

constexpr int32_t kSpare = 10;
constexpr std::string_view kPlanName = "plann";

// The plan file a PlanFileHold of this process holds (st_ino 0: none).
struct HeldFile {
    dev_t dev = 0;
    ino_t ino = 0;
};
HeldFile& held_plan_file() {
    static HeldFile held;
    return held;
}

// Compares device and inode instead of names, so the held file is recognised whatever path led to
// it.
bool is_held(int fd) {
    struct stat st {};
    const HeldFile& h = held_plan_file();
    return h.ino != 0 && ::fstat(fd, &st) == 0 && st.st_dev == h.dev && st.st_ino == h.ino;
}

// An advisory lock on a file, held while the object lives. A file that
// cannot be opened is not locked (there is nothing to guard), nor is the
// file a PlanFileHold holds: the hold covers it already (a second flock of
// this process on it would wait for the first).
class FileLock {
public:
    // The file a DOS path names.
    FileLock(std::string_view dos, int operation) {
        if (!dos.empty()) fsys::open(dos, O_RDONLY, 0, fd_);
        take(operation);
    }
    // The file of a unit, by the path it was opened by.
    FileLock(const RecordFile& f, int operation) {
        if (!f.dos_path().empty())
            fsys::open(f.dos_path(), O_RDONLY, 0, fd_);
        else if (!f.path().empty())
            fsys::open_path(f.path(), O_RDONLY, 0, fd_);
        take(operation);
    }
    ~FileLock() {
        if (fd_) ::flock(fd_.get(), LOCK_UN);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    // flock belongs to the open file, not to the process, so a second open of the held file would
    // block against the hold. Dropping the descriptor leaves the destructor nothing to unlock.
    void take(int operation) {
        if (!fd_) return;
        if (is_held(fd_.get())) {
            fd_.reset();
            return;
        }
        // A signal can interrupt the wait; the call is then repeated.
        while (::flock(fd_.get(), operation) != 0 && errno == EINTR) {
        }
    }

    fsys::Fd fd_;
};

// The plan file as a DOS path.
std::string plan_path() { return std::string(path_entry(2)) + std::string(kPlanName); }

int64_t file_size_or_0(std::string_view dos) {
    struct stat st {};
    if (dos.empty() || fsys::stat(dos, st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<int64_t>(st.st_size);
}

// A trailing part of a record does not count: 850 bytes give 2 records. The cap is the table's
// highest position count.
int32_t records_of(int64_t size) {
    return static_cast<int32_t>(std::min<int64_t>(size / kPlanRecordLen, SKD_POS::kPositions));
}

// Size and count are set together because read_table needs both: the size for the record length of
// its single read, the count for the table.
void measure(std::string_view p) {
    skd_pos.plan_size = file_size_or_0(p);
    skd_pos.plan_count = records_of(skd_pos.plan_size);
}

// Reads the whole plan file as one record into a table of count records.
int32_t read_table(int32_t path_index, std::string_view name, int32_t count, int64_t size,
                   std::vector<PlanRecord>& table, std::vector<PlanRecord>& copy) {
    try {
        table.assign(static_cast<std::size_t>(count), PlanRecord());
        // Gives the copy its storage while bad_alloc is still caught; the assignment after the
        // read then reuses it.
        copy = table;
    } catch (const std::bad_alloc&) {
        table.clear();
        copy.clear();
        return plan_no_memory;
    }
    if (count == 0) return 0;
    std::string full;
    openan_full_path(path_index, static_cast<int32_t>(name.size()), name, full);
    // Lives to the end of the function, so the open, the read and the close all happen under the
    // shared lock.
    const FileLock lock(full, LOCK_SH);
    const auto reclen = static_cast<int32_t>(std::min<int64_t>(size, int64_t{SKD_POS::kPositions} * kPlanRecordLen));
    int32_t flag = 0;
    Openan(unit_plan, flag, static_cast<int32_t>(name.size()), name, open_old, form_unformatted, access_direct,
           reclen, path_index, kSpare);
    std::vector<uint8_t> bytes;
    if (RecordFile* f = find_unit(unit_plan); f != nullptr && f->read_record(1, bytes) == iostat::ok) {
        for (std::size_t n = 0; n < table.size(); ++n) {
            const std::size_t at = n * kPlanRecordLen;
            // The file may have become shorter since it was measured; records beyond the bytes
            // read keep their initial value.
            if (at + kPlanRecordLen > bytes.size()) break;
            std::memcpy(table[n].data(), bytes.data() + at, kPlanRecordLen);
        }
    }
    Closan(unit_plan, flag);
    // Table and copy must be equal here, since write_back takes any difference between them for a
    // change made by this program.
    copy = table;
    return 0;
}

Text<50> own_user() {
    Text<50> u;
    get_name(u);
    return u;
}

bool held_by_other(const PlanRecord& r, const Text<50>& user) {
    return !plan_lock_free(r) && !(Text<50>(r.slice(96, 145)) == user);
}

// Writes the changed records back under an exclusive lock on the file. A
// record counts as written only when the file has been closed without a
// failure (the layer writes its buffer out at the close).
int32_t write_back() {
    int32_t result = 0;
    auto& t = skd_pos.table;
    auto& c = skd_pos.loaded_copy;
    // Collected before the file is touched, so a table without changes neither locks nor opens it.
    std::vector<std::size_t> changed;
    for (std::size_t n = 0; n < t.size() && n < c.size(); ++n)
        if (!(t[n] == c[n])) changed.push_back(n);
    if (!changed.empty()) {
        const FileLock lock(plan_path(), LOCK_EX);
        int32_t flag = 0;
        Openan(unit_plan, flag, static_cast<int32_t>(kPlanName.size()), kPlanName, open_old, form_unformatted,
               access_direct, kPlanRecordLen, 2, kSpare);
        RecordFile* f = find_unit(unit_plan);
        const Text<50> user = own_user();
        // Without an open unit the loop stops at its first pass, f is not used and the result
        // becomes plan_write_failed.
        int32_t io = f == nullptr ? iostat::unit_not_open : iostat::ok;
        std::vector<std::size_t> written;
        for (const std::size_t n : changed) {
            if (io != iostat::ok) break;
            const auto recno = static_cast<int32_t>(n + 1);
            std::vector<uint8_t> now;
            if (f->read_record(recno, now) == iostat::ok && now.size() == kPlanRecordLen) {
                PlanRecord current;
                std::memcpy(current.data(), now.data(), kPlanRecordLen);
                // Both conditions are needed: the file's record differs from what was loaded, and
                // its lock field names someone else. If it differs but is free or names this user,
                // the table's record replaces it.
                if (!(current == c[n]) && held_by_other(current, user)) {
                    // Another user took the position meanwhile: keep theirs.
                    t[n] = current;
                    // The copy follows too, or the next write-back would see this record as
                    // changed again.
                    c[n] = current;
                    result = plan_conflict;
                    continue;
                }
            }
            const auto* p = reinterpret_cast<const uint8_t*>(t[n].data());
            io = f->write_record(recno, std::span<const uint8_t>(p, kPlanRecordLen));
            if (io == iostat::ok) written.push_back(n);
        }
        // Must come before the lock's block ends, so that the buffered records reach the file
        // under the lock. A failure here counts like a failed write.
        const int32_t closed = close_unit(unit_plan);
        if (io == iostat::ok && closed != iostat::unit_not_open) io = closed;
        if (io == iostat::ok) {
            // After a failure the copies stay as they were, so the records still count as changed
            // if the table remains loaded for a later write-back.
            for (const std::size_t n : written) c[n] = t[n];
        } else {
            result = plan_write_failed;
        }
    }
    // Set by Plwr when it stores into the table. The manager is told here, after the unit is
    // closed and this routine's own lock is released.
    if (skd_pos.on(plan_changed)) {
        Aktualisieren_SkeldauRZManager();
        skd_pos.set(plan_changed, 0);
    }
    return result;
}

// clear alone would keep the capacity; shrink_to_fit asks for the memory to be given back. The
// flags are left to the callers.
void free_table() {
    skd_pos.table.clear();
    skd_pos.table.shrink_to_fit();
    skd_pos.loaded_copy.clear();
    skd_pos.loaded_copy.shrink_to_fit();
}

PofnzHook& pofnz_hook() {
    static PofnzHook hook;
    return hook;
}

}  // namespace

PlanFileHold::PlanFileHold() {
    // fd_ stays -1 in an inner hold, so its destructor returns at once and the outer hold keeps
    // the lock.
    if (held_plan_file().ino != 0) return;  // held further out already
    fsys::Fd fd;
    if (fsys::open(plan_path(), O_RDONLY, 0, fd) != 0) return;
    fd_ = fd.release();
    int rc = 0;
    while ((rc = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    struct stat st {};
    if (rc != 0 || ::fstat(fd_, &st) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // Entered only once the lock is obtained; from here on FileLock leaves this file alone.
    held_plan_file() = {st.st_dev, st.st_ino};
}

PlanFileHold::~PlanFileHold() {
    if (fd_ < 0) return;
    // Cleared along with the lock, so that later FileLock objects take their own again.
    held_plan_file() = {};
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

bool PlanFileHold::held() const { return fd_ >= 0 || held_plan_file().ino != 0; }

// The pointer leads into the table's storage and is valid only until the table is freed or loaded
// again.
PlanRecord* plan_record(int32_t n) {
    if (!skd_pos.on(plan_loaded) || n < 1 || n > static_cast<int32_t>(skd_pos.table.size())) return nullptr;
    return &skd_pos.table[static_cast<std::size_t>(n - 1)];
}

int32_t plan_file_records() { return records_of(file_size_or_0(plan_path())); }

bool plan_lock_free(const PlanRecord& record) {
    const char c = record(96);
    return c == ' ' || c == '\0' || record.slice(96, 105) == std::string_view("      .000");
}

void Plnini() {
    measure(plan_path());
    for (const int32_t k : {plan_loaded, plan_slot1, plan_slot2, plan_changed}) skd_pos.set(k, 0);
}

// Uses the size and count as last measured and does not measure again. If the load fails, no slot
// is marked. A slot other than 1 or 2 loads the table without claiming it.
int32_t Plnlad(const int32_t& slot) {
    int32_t result = -1;
    if (!skd_pos.on(plan_loaded)) {
        result = read_table(2, kPlanName, skd_pos.plan_count, skd_pos.plan_size, skd_pos.table, skd_pos.loaded_copy);
        if (result != 0) return result;
        skd_pos.set(plan_loaded, 1);
    }
    if (slot == 1) skd_pos.set(plan_slot1, 1);
    if (slot == 2) skd_pos.set(plan_slot2, 1);
    return result;
}

int32_t Plnfre(const int32_t& slot) {
    if (slot == 1) skd_pos.set(plan_slot1, 0);
    if (slot == 2) skd_pos.set(plan_slot2, 0);
    if (!skd_pos.on(plan_loaded)) return -1;
    int32_t result = 0;
    if (slot == 1) result = write_back();
    // With slot 2 still taken, giving back slot 1 writes the changes but keeps the table. Giving
    // back slot 2 last frees it without writing.
    if (!skd_pos.on(plan_slot1) && !skd_pos.on(plan_slot2)) {
        free_table();
        skd_pos.set(plan_loaded, 0);
    }
    return result;
}

int32_t Plnrld() {
    int32_t status = 0;
    if (!skd_pos.on(plan_loaded)) {
        Pfadx(unit_step_files, status, 7, "rechnen");
        return 0;
    }
    int32_t result = 0;
    // Must run before Pfadx: plan_path is built from path-table entry 2, and once that names
    // another project the changes would go into the wrong plan.
    if (skd_pos.on(plan_slot1)) result = write_back();
    free_table();
    Pfadx(unit_step_files, status, 7, "rechnen");
    measure(plan_path());
    const int32_t st = read_table(2, kPlanName, skd_pos.plan_count, skd_pos.plan_size, skd_pos.table,
                                  skd_pos.loaded_copy);
    return st != 0 ? st : result;
}

int32_t Plnlan(const int32_t& name_length, std::string_view name) {
    // Cuts the name to the stated length; a negative length counts as 0 and a longer one than the
    // text has no effect.
    const std::string_view n = name.substr(0, std::min<std::size_t>(name.size(),
                                                                     static_cast<std::size_t>(std::max(0, name_length))));
    // Put back if the table cannot be allocated. After a successful load the measures of the named
    // file stay in skd_pos.
    const int64_t saved_size = skd_pos.plan_size;
    const int32_t saved_count = skd_pos.plan_count;
    measure(n);
    const int32_t st = read_table(0, n, skd_pos.plan_count, skd_pos.plan_size, skd_pos.table, skd_pos.loaded_copy);
    if (st != 0) {
        skd_pos.plan_size = saved_size;
        skd_pos.plan_count = saved_count;
    }
    return st;
}

void Plnfrx() { free_table(); }

namespace {

// The records of the plan file open on f; a direct write past them would
// lengthen the plan by positions it never had.
int32_t records_on(const RecordFile& f) {
    if (f.path().empty()) return SKD_POS::kPositions;
    std::error_code ec;
    const auto size = std::filesystem::file_size(f.path(), ec);
    return ec ? 0 : records_of(static_cast<int64_t>(size));
}

}  // namespace

int32_t Plwr(const int32_t& n, const int32_t& unit, const Text<20>& file_flags,
             const std::array<int16_t, 15>& ints, const std::array<float, 15>& reals, Text<50>& title1,
             Text<50>& title2, const Text<34>& text34, const Text<16>& name, const Text<5>& type) {
    const bool in_memory = skd_pos.on(plan_loaded) && skd_pos.on(plan_slot1);
    RecordFile* f = find_unit(unit);
    // The order of the tests protects the pointer: f is checked for null before records_on uses
    // it. The limit is the table's size in memory, else the records the file holds now.
    if (n < 1 || (in_memory && n > static_cast<int32_t>(skd_pos.table.size())) ||
        (!in_memory && (f == nullptr || n > SKD_POS::kPositions || n > records_on(*f))))
        return iostat::bad_record_number;

    // Declared at function level so that it covers reading the old record, writing the new one and
    // closing the unit. A store into the table needs no file lock.
    std::optional<FileLock> lock;
    if (!in_memory && f != nullptr) lock.emplace(*f, LOCK_EX);

    PlanRecord rec;
    if (reals[0] > 0.5F) {
        rec.set_slice(96, 145, compos.user_name.view());
        rec.set_slice(146, 195, compos.second_text.view());
        rec.set_slice(196, 220, compos.date1.view());
        rec.set_slice(221, 245, compos.date2.view());
    } else {
        std::vector<uint8_t> old;
        if (f != nullptr && f->read_record(n, old) == iostat::ok) {
            const std::size_t k = std::min<std::size_t>(old.size(), 245);
            rec.set_slice(1, 245, std::string_view(reinterpret_cast<const char*>(old.data()), k));
        } else if (in_memory) {
            // Reached when the unit gives no record; the table's own record then supplies these
            // columns.
            rec.set_slice(1, 245, skd_pos.table[static_cast<std::size_t>(n - 1)].slice(1, 245));
        }
    }
    std::vector<LayoutItem> items;
    for (std::size_t k = 1; k <= 20; ++k) items.emplace_back(file_flags.slice(k, k));
    for (const int16_t v : ints) items.emplace_back(v);
    // 20 flags of one column and 15 integers of five make 95 columns, which replace columns 1-95
    // copied from the old record.
    const std::vector<std::string> head = layout_write(layout_cached("(20A1,15I5)"), items);
    rec.set_slice(1, 95, head.front());

    if (in_memory) {
        PlanRecord& slot = skd_pos.table[static_cast<std::size_t>(n - 1)];
        // Integer 13 fills columns 81-85 (20 + 12 * 5 = 80 columns come before it), so the version
        // overwrites the 410 itself and has to be set after the integers are laid out.
        if (ints[12] == 410) rec.set_slice(81, 85, compos.version.view());
        title1 = Text<50>();
        title2 = Text<50>();
        // The record keeps the titles it holds: a store must not lose them.
        rec.set_slice(246, 345, slot.slice(246, 345));
        rec.set_slice(346, 361, name.view());
        rec.set_slice(362, 366, type.view());
        rec.set_slice(367, 400, text34.view());
        slot = rec;
        skd_pos.set(plan_changed, 1);
        return 0;
    }
    rec.set_slice(81, 85, compos.version.view());
    rec.set_slice(246, 295, title1.view());
    rec.set_slice(296, 345, title2.view());
    rec.set_slice(346, 361, name.view());
    rec.set_slice(362, 366, type.view());
    rec.set_slice(367, 400, text34.view());
    const auto* p = reinterpret_cast<const uint8_t*>(rec.data());
    int32_t st = f->write_record(n, std::span<const uint8_t>(p, kPlanRecordLen));
    // Closed even after a failed write; the first failure is the one returned.
    const int32_t closed = close_unit(unit);
    if (st == iostat::ok) st = closed;
    int32_t flag = 0;
    Aktualisieren_SkeldauRZManager();
    Openan(unit, flag, 4, "tttt", open_unknown, form_formatted, access_sequential, 0, 0, kSpare);
    return st;
}

int32_t Posnsr(const int32_t& position, const int32_t& file, Text<14>& name) {
    if (position < 0 || position > 9999 || file < 0 || file > 999) {
        name = Text<14>();
        return 1;
    }
    // Position 7 and file 101 give "dat0007.101".
    name = Text<14>(fmt_line("('dat',I4.4,'.',I3.3)", position, file));
    return 0;
}

void Pofnz(const int32_t& requested, Text<14>& name, const int32_t& open_flag, int32_t& unit, int32_t& status,
           Text<80>& path, int32_t& path_length) {
    // A hook replaces the numbering and the opening entirely; it can call pofnz_default itself to
    // fall back on them.
    if (const PofnzHook& h = pofnz_hook()) {
        h(requested, name, open_flag, unit, status, path, path_length);
        return;
    }
    pofnz_default(requested, name, open_flag, unit, status, path, path_length);
}

void set_pofnz_hook(PofnzHook hook) { pofnz_hook() = std::move(hook); }

void pofnz_default(const int32_t& requested, Text<14>& name, const int32_t& open_flag, int32_t& unit,
                   int32_t& status, Text<80>& path, int32_t& path_length) {
    unit = unit_outputs;
    // Only 101 to 999 are numbered outputs; a number outside would name a
    // work file or not fit the name.
    constexpr int64_t kFirst = 101, kLast = 999;
    // 64 bits, so that adding 100 to a very large request cannot overflow before the range test.
    int64_t number = 0;
    if (requested < 0) {
        number = -1;
    } else if (compos.batch_mode == 5) {
        int32_t& counter = compos.batch_output_counter;
        if (requested > 0) {
            number = int64_t{requested} + 100;
            if (counter < requested && number <= kLast) counter = static_cast<int32_t>(number);
        } else {
            if (counter < 1 || counter > 999) counter = 1;
            number = int64_t{counter} + 101;
            if (number <= kLast) ++counter;
        }
    } else {
        int16_t& counter = compos.ints[0];
        if (requested > 0) {
            number = int64_t{requested} + 100;
            if (counter < requested && number <= kLast) counter = static_cast<int16_t>(number);
        } else {
            number = int64_t{counter} + 101;
            // The counter moves only for a usable number: 898 gives 999 and becomes 899; the next
            // call gets 1000, is refused and leaves it at 899.
            if (number <= kLast) ++counter;
        }
    }
    if (number < kFirst || number > kLast) {
        name = Text<14>();
        path = Text<80>();
        path_length = 0;
        status = iostat::bad_argument;
        return;
    }
    Posnsr(compos.number, static_cast<int32_t>(number), name);
    status = 0;
    if (open_flag == 1) {
        Openan(unit, status, 11, name.view(), open_unknown, form_formatted, access_sequential, 0, 2, kSpare);
    }
    const std::string_view entry = path_entry(2);
    // Name and path are filled in even when nothing is opened, so a caller can open the file
    // itself.
    path = Text<80>(std::string(entry) + std::string(name.slice(1, 11)));
    // The name adds 11 characters: a folder entry of 17 gives 28. The cap is the length of the
    // path field.
    path_length = std::min<int32_t>(static_cast<int32_t>(entry.size()) + 11, 80);
}

