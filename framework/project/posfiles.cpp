/*
 * Names a position's data files and work files, copies them between the plan folder and the work
 * folder, and remembers which work files belong to this run. Datu is the centre: it builds both
 * names, refuses bad arguments, copies in the wanted direction and keeps the marks in
 * posfiles.work_ours up to date. Code that stores a position asks work_file_ours before it writes
 * a work file back. Messages, screen clean-up, description editor and long names go through a
 * replaceable set of hooks.
 */
#include "framework/project/posfiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Forwin/winsetup.h"
#include "framework/files/openan.h"
#include "framework/files/pathtab.h"
#include "framework/files/progend.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "framework/project/plan.h"
#include "incl/skd_pos.h"
#include "platform/omnilib/omnilib.h"
#include "platform/qwin/shell.h"
#include "platform/win/codepage.h"
#include "platform/win/dospath.h"

POSFILES posfiles;

namespace {

constexpr int32_t kSpare = 0;
constexpr int32_t kHighestFile = 999;
// The program-name file.
constexpr std::string_view kProgramNames = "pronamew";
constexpr int32_t kProgramNameRecord = 58;

// Turns characters 3 to 5 of the program number into a record number and takes the name from that
// record. "Q.526" gives 526 - 64 = record 462. Characters that are not wholly digits, or a number
// of 64 or less, give a blank name without opening the file.
Text<30> default_long_name(const Text<5>& program_number) {
    const std::string_view digits = program_number.slice(3, 5);
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc() || end != digits.data() + digits.size()) return {};
    const int32_t recno = v - 64;
    if (recno < 1) return {};
    int32_t flag = open_quiet;
    Openan(unit_program_names, flag, static_cast<int32_t>(kProgramNames.size()), kProgramNames, open_old,
           form_unformatted, access_direct, kProgramNameRecord, 4, kSpare);
    if (flag != 0) return {};
    Text<30> name;
    std::vector<uint8_t> rec;
    // The name fills bytes 24 to 53 counted from 0, hence the minimum of 54 bytes. A failed read
    // leaves the name blank but still reaches the close below.
    if (RecordFile* f = find_unit(unit_program_names);
        f != nullptr && f->read_record(recno, rec) == iostat::ok && rec.size() >= 54) {
        name = Text<30>(std::string_view(reinterpret_cast<const char*>(rec.data()) + 24, 30));
    }
    Closan(unit_program_names, flag);
    return name;
}

PosStoreHooks defaults() {
    PosStoreHooks h;
    h.mask_lines = [](std::string_view, int32_t, std::array<Text<80>, 24>&) { return false; };
    h.mask_message = [](std::string_view, int32_t, std::string_view fallback) {
        shell().message_box("Fehler", fallback, BoxKind::ok);
    };
    h.endmsk = [] { Endmsk(); };
    h.description_editor = [](Description&) { return 1; };
    h.long_name = default_long_name;
    return h;
}

// The Linux path of a DOS path, or empty.
fs::path linux_path(std::string_view dos) {
    const DosPathResult r = dos_map(dos);
    return r.ok ? r.path : fs::path();
}

// True when the DOS path names no file at all (a folder that cannot be
// searched, or a path that cannot be mapped, is not "missing").
bool missing(std::string_view dos) {
    const fs::path p = linux_path(dos);
    struct stat st {};
    // lstat does not follow links, so a link whose target is gone still counts as present. Only
    // ENOENT answers true; other errors leave the decision to the copy.
    return !p.empty() && ::lstat(p.c_str(), &st) != 0 && errno == ENOENT;
}

// The read-only mark of a file: no write permission for anybody.
bool marked_read_only(std::string_view dos) {
    const fs::path p = linux_path(dos);
    struct stat st {};
    if (p.empty() || ::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::string position_data_file(int32_t number, int32_t file) {
    Text<14> name;
    if (Posnsr(number, file, name) != 0) return {};
    // The 11 characters are the whole name: for position 12 and file 1 "dat0012.001".
    return std::string(path_entry(2)) + std::string(name.slice(1, 11));
}

PosStoreHooks& posstore_hooks() {
    // Built on the first call and handed out by reference, so a caller can replace single hooks
    // for the rest of the run.
    static PosStoreHooks hooks = defaults();
    return hooks;
}

void reset_posstore_hooks() { posstore_hooks() = defaults(); }

void mark_work_file_made(int32_t n, bool made) {
    // A number outside the array is ignored; work_file_ours answers false for it as well.
    if (n >= 0 && n <= kHighestWorkFile) posfiles.work_ours[static_cast<std::size_t>(n)] = made ? 1 : 0;
}

bool work_file_ours(int32_t n) {
    return n >= 0 && n <= kHighestWorkFile && posfiles.work_ours[static_cast<std::size_t>(n)] != 0;
}

Text<14> work_file_name(int32_t n) {
    if (n < 0 || n > kHighestFile) return {};
    return Text<14>("arb" + std::to_string(n));
}

void Datu(const int32_t& number, const int32_t& file, const int32_t& mode, int32_t& status) {
    const std::string plan = position_data_file(number, file);
    const std::string work = work_file_name(file).trimmed();
    // Refused before the marks are touched, so a bad call leaves an earlier mark standing. A blank
    // work name needs no test of its own: numbers without one are to give no data file name
    // either.
    if (plan.empty() || (mode != 1 && mode != 2) || static_cast<int32_t>(plan.size()) > datu_max_path) {
        status = iostat::bad_argument;
        return;
    }
    if (mode == 1) {
        // Whatever lies in the work file now is not this run's until the
        // copy has succeeded.
        mark_work_file_made(file, false);
        if (missing(plan)) {
            status = datu_missing;
            return;
        }
        if (marked_read_only(plan)) {
            // With locking off the caller gets a status and goes on; with locking on this branch
            // does not return to the caller but ends the program after the message and the
            // clean-up.
            if (!skd_pos.on(plan_locking)) {
                status = datu_read_only;
                return;
            }
            const PosStoreHooks& h = posstore_hooks();
            if (h.mask_message)
                h.mask_message(kStoreMaskFile, -401,
                               "Die Datei " + dos_to_utf8(plan) +
                                   " ist schreibgeschützt. Die Position kann nicht bearbeitet werden.");
            if (h.endmsk) h.endmsk();
            program_exit(0);
        }
        copyf(plan, work, status);
        if (status == 0) mark_work_file_made(file);
    } else {
        // Writing back does not look at the work file's mark. The caller must ask work_file_ours
        // first, as Pabspr does for its whole list.
        copyf(work, plan, status);
    }
}
