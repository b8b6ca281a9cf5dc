/*
 * Copies the marked entries of the current pair into the pair of the same kind on another drive.
 * Kmpsav asks for the target until one passes its checks or the user cancels, then calls copy_one
 * for each marked entry in table order. copy_one reads the entry, encodes it, checks the free
 * space and appends it, or replaces an entry of the same name after a question. Its result decides
 * whether the run goes on and which marks are cleared, so the marks left over show what was not
 * dealt with.
 */
#include "programs/kmp/kmpsav.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/screen/lmknop.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/rdmsk.h"
#include "platform/win/dospath.h"
#include "platform/win/fsys.h"
#include "programs/kmp/kmpbox.h"
#include "programs/kmp/kmplw.h"
#include "programs/kmp/kmprout.h"
#include "programs/thermal/kdbase.h"
#include "programs/thermal/rules.h"
#include "programs/thermal_screen/klnpom.h"

namespace {

constexpr int32_t kSubjectRow = 12;

void subject(const Text<80>& line, int32_t length) {
    length = std::clamp(length, 0, 80);
    if (length == 0) return;
    // Centres the line on 80 columns: length 20 starts at column 30. The upper bound 81 - length
    // keeps the end on the screen, and length 80 is raised from column 0 to 1.
    Fnw(std::clamp(40 - length / 2, 1, 81 - length), kSubjectRow, length,
        line.view().substr(0, static_cast<std::size_t>(length)));
}

void mask21_line() {
    rdmsk(kKmpMaskFile, 21);
    const int32_t len = std::clamp(mskpar(4), 0, 80);
    if (len > 0) {
        Fnw(std::clamp(mskpar(2), 1, 80), std::clamp(mskpar(1), 1, 24), len,
            msktxt(1).view().substr(0, static_cast<std::size_t>(len)));
    }
}

// The Linux folder of a DOS folder, when it maps.
std::optional<fs::path> folder_of(std::string_view dos) {
    const DosPathResult r = dos_map(dos);
    if (!r.ok) return std::nullopt;
    return r.path;
}

// The target's pair folder is there and can be written.
bool target_ready(char drive) {
    if (!kmp_drive_ready(drive)) return false;
    const auto f = folder_of(kmp_pair_folder(drive));
    if (!f) return false;
    struct stat st {};
    // Creating files in a folder takes both write and search permission on it, and this is the
    // pair's own folder, not just the drive's as in kmp_drive_ready.
    return ::stat(f->c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(f->c_str(), W_OK | X_OK) == 0;
}

int64_t file_size(const std::string& dos) {
    struct stat st {};
    return fsys::stat(dos, st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

// What becomes of the mark and the run: copied and kept clear the mark, skipped leaves it, and all
// three go on to the next entry. end stops and leaves the remaining marks; stop_all stops and
// clears them.
enum class Entry { copied, kept, skipped, stop_all, end };

// Lives for one copy run. replace_all becomes 1 when the user agrees to replace all, and later
// duplicates are then replaced without a question.
struct Run {
    char drive;
    ComponentKind kind;
    std::string source, target;
    int32_t replace_all = 0;
};

// One marked entry into the target.
Entry copy_one(Run& run, const Text<23>& name) {
    int32_t record = 0;
    int32_t st = look_up(run.source, run.kind, name, record);
    ComponentEntry entry;
    // Index records of entries begin at 2, while read_component counts entries from 1, so record 2
    // is entry 1.
    if (st == 0 && record >= 2) st = read_component(run.source, run.kind, record - 1, entry);
    if (st != 0) {
        Kpmeld(st);
        // Damaged data costs only this entry; another failure, such as a pair in use, ends the
        // run.
        return st == kMsgBadData ? Entry::skipped : Entry::end;
    }
    // The name is no longer in the source pair, so there is nothing to copy and the mark stays.
    if (record < 2) return Entry::skipped;

    std::vector<uint8_t> index(ComponentIndexFile::kRecord);
    entry.index.encode(std::span<uint8_t, ComponentIndexFile::kRecord>(index.data(), ComponentIndexFile::kRecord));
    // The layers lie one after another in a single block: layer j starts at j * kRecord, and the
    // same bytes serve both the append and the replace.
    std::vector<uint8_t> data(ComponentDataFile::kRecord * entry.layers.size());
    for (std::size_t j = 0; j < entry.layers.size(); ++j) {
        entry.layers[j].encode(std::span<uint8_t, ComponentDataFile::kRecord>(data.data() + j * ComponentDataFile::kRecord,
                                                                            ComponentDataFile::kRecord));
    }

    // The subject line names the entry.
    Lmfill(kSubjectRow, 13, 1, 56, 2);
    Text<80> line;
    int32_t length = 0;
    Txt_funk(name, 100, line, length);
    subject(line, length);
    mask21_line();

    // An estimate in bytes: three layers give 500, and the free space must be above that, not
    // equal to it.
    double need = 200.0 + 100.0 * static_cast<double>(entry.layers.size());
    if (Kmpfrei(run.drive) <= need) {
        Kpzeil(kKmpNoSpace, 61, 21, 1, std::string(1, run.drive));
        return Entry::end;
    }
    // The append itself reports a name that already exists, so the target is not searched
    // beforehand and the question comes only for a real duplicate.
    st = append_record(run.target, run.kind, index, data);
    if (st == kDatabaseDuplicate) {
        int32_t answer = 1;
        if (run.replace_all != 1) {
            Kmpfrag(name, answer);
            if (answer == 2) {
                run.replace_all = 1;
                answer = 1;
            }
        }
        // 4 and 5 give up the whole run; an answer other than 1, 2, 4 or 5 keeps the target's
        // entry and goes on.
        if (answer == 4 || answer == 5) return Entry::stop_all;
        if (answer != 1) return Entry::kept;
        // The replace writes the pair beside the old one.
        need += static_cast<double>(file_size(run.target + std::string(index_file_name(run.kind))) +
                                    file_size(run.target + std::string(data_file_name(run.kind))));
        // With files of 4000 and 20000 bytes, the 500 from above grow to 24500.
        if (Kmpfrei(run.drive) <= need) {
            Kpzeil(kKmpNoSpace, 61, 21, 1, std::string(1, run.drive));
            return Entry::end;
        }
        st = replace_record(run.target, run.kind, index, data);
    }
    // Reached from the append as well as the replace: the check above reserves nothing, so the
    // disk can still fill up in between.
    if (st == kDatabaseFull) {
        Kpzeil(kKmpNoSpace, 61, 21, 1, std::string(1, run.drive));
        return Entry::end;
    }
    if (st != 0) {
        Kpmeld(st);
        return Entry::end;
    }
    return Entry::copied;
}

}  // namespace

double Kmpfrei(char drive) {
    const auto f = folder_of(kmp_pair_folder(drive));
    struct statvfs v {};
    if (!f || ::statvfs(f->c_str(), &v) != 0) return 0.0;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // give 4096000 bytes. A folder that cannot be queried gives 0, which fails the space checks.
    return static_cast<double>(v.f_bavail) * static_cast<double>(v.f_frsize);
}

bool kmp_same_folder(std::string_view a, std::string_view b) {
    const auto fa = folder_of(a), fb = folder_of(b);
    struct stat sa {}, sb {};
    if (!fa || !fb || ::stat(fa->c_str(), &sa) != 0 || ::stat(fb->c_str(), &sb) != 0) return false;
    // Device and inode together identify a folder, so two drive letters mapped to the same place
    // are recognised although their paths differ.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void Kmpsav(const Text<9>& index_name, const Text<9>& data_name) {
    KmpTable& t = kmp_table();
    std::size_t first = 0;
    const int32_t count = t.marked(first);
    if (count == 0) {
        Kpmeld(kKmpNothingMarked);
        return;
    }
    const int32_t kind = kmp_kind_of_name(index_name.view());
    if (kind == 0) return;

    int32_t drives_count = 0;
    std::string drives;
    Kmplw(drives_count, drives);
    Sarewin(1, 1, 0, 0);
    Lmfens(9, 11, 7, 58);
    Lmtueb(10, 33, 11, "Umspeichern");
    {
        Text<80> line;
        int32_t length = 0;
        if (count > 1) {
            Text<23> number;
            Fkresl(count, number);
            Txt_funk(number, 20, line, length);
        } else {
            Txt_funk(t.names[first], 100, line, length);
        }
        subject(line, length);
    }
    mask21_line();

    Run run{' ', static_cast<ComponentKind>(kind), kmp_pair_folder(kmp_drive()), std::string()};
    // A refused target sets again and the choice is offered anew; a cancel, a busy target or a
    // finished run leaves the loop.
    for (bool again = true; again;) {
        again = false;
        char chosen = kmp_drive();
        char letter = Kmplwah(drives_count, drives, chosen, kKmpsavListMode, 43, 14);
        if (letter == ' ') break;
        if (letter > '[') letter = static_cast<char>(letter - 32);
        run.drive = letter;
        run.target = kmp_pair_folder(letter);
        if (!target_ready(letter)) {
            Kpzeil(kKmpNotReady, 61, 21, 1, std::string(1, letter));
            again = true;
            continue;
        }
        if (kmp_same_folder(run.source, run.target)) {
            Kpmeld(kKmpSameDatabase);
            again = true;
            continue;
        }
        bool source_there = true;
        for (const Text<9>& f : {index_name, data_name}) {
            // source_there also stops the test after the first missing file, so only one message
            // appears.
            if (source_there && !fsys::exists(run.source + std::string(f.view()))) {
                Kpzeil(kKmpSourceMissing, 24, 22, 9, f.view());
                source_there = false;
            }
        }
        if (!source_there) {
            again = true;
            continue;
        }
        // Asked before the first entry is touched, so a refusal here leaves the marks as they
        // were.
        if (Testold(run.target) != 0) {
            Kpmeld(kDatabaseBusy);
            break;
        }
        run.replace_all = 0;
        for (int32_t k = 0; k < t.n; ++k) {
            const auto e = static_cast<std::size_t>(k);
            if (t.marks[e] != 1) continue;
            const Entry done = copy_one(run, t.names[e]);
            if (done == Entry::end) break;
            if (done == Entry::stop_all) {
                // Starts at k, so the entry at which the user stopped loses its mark too; entries
                // skipped earlier keep theirs.
                for (int32_t j = k; j < t.n; ++j) {
                    if (t.marks[static_cast<std::size_t>(j)] == 1) t.marks[static_cast<std::size_t>(j)] = 0;
                }
                break;
            }
            if (done != Entry::skipped) t.marks[e] = 0;
        }
    }
    Sarewin(2, 1, 0, 0);
}
