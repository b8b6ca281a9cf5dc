/*
 * Loads the path table allgpf from the manager's state file, makes sure its entry 2 leads to a
 * folder with a plan, and reads or changes single records of that file. Pfadx and Pfadx2 share
 * load_and_find, which searches the drives when the stored plan folder has no plan, and ends the
 * program when no plan turns up. The Pfad routines reach the file through a unit that Openan
 * connects and release it again before they return. The prj routines and plan_file_opens open
 * files directly and answer with 0 or 1, or false or true. A change of project has to reach both
 * the state file and "NAMPR.TXT".
 */
#include "framework/project/pfad.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <system_error>
#include <vector>

#include "framework/files/openan.h"
#include "framework/files/progend.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "incl/skd_pos.h"
#include "platform/omnilib/omnilib.h"
#include "platform/qwin/events.h"
#include "platform/qwin/shell.h"
#include "platform/win/codepage.h"
#include "platform/win/dospath.h"


namespace {

// Entries are numbered from 1; the arrays in allgpf are indexed with index - 1.
bool valid_entry(int32_t index) { return index >= 1 && index <= ALLGPF::kEntries; }
int32_t clamp_state_len(int32_t n) { return std::clamp<int32_t>(n, 0, kStatePathText); }

constexpr int32_t kSpare = 10;
constexpr std::string_view kP1w = "\\SKELDAU\\p1w\\";
constexpr std::string_view kNamprName = "NAMPR.TXT";

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }

// Position of the last character that is neither blank nor NUL; at least 1
// (a blank line is written as one blank).
std::string_view up_to_last_nonblank(std::string_view s) {
    const std::size_t n = std::max<std::size_t>(1, text_len_trim(s));
    // An empty text is shorter than the minimum of 1, so the blank comes from the literal.
    return s.size() >= n ? s.substr(0, n) : std::string_view(" ");
}

// The state-file record of a path: 16-bit length and 50 characters.
std::vector<uint8_t> path_record(int32_t length, std::string_view text) {
    // 2 bytes of length and 50 of text fill the 52-byte record. Longer text is cut and the length
    // clamped with it: 60 is stored as 50.
    RecordBuilder b;
    b.put_i16(static_cast<int16_t>(clamp_state_len(length)));
    b.put_text(text.substr(0, std::min<std::size_t>(text.size(), kStatePathText)), kStatePathText);
    return b.bytes();
}

// Reads a path record; false when it is missing or short.
bool read_path_record(RecordFile& f, int32_t recno, int32_t& length, std::string& text) {
    std::vector<uint8_t> rec;
    if (f.read_record(recno, rec) != iostat::ok) return false;
    RecordCursor c(rec);
    int16_t n = 0;
    if (c.get_i16(n) != iostat::ok || c.get_text(text, kStatePathText) != iostat::ok) return false;
    // The length in the file may be anything; clamped, it can be used to cut the text without a
    // further check.
    length = clamp_state_len(n);
    return true;
}

// Opens the state file on the unit through Openan (old, unformatted, direct,
// 52 bytes). nullptr when a quiet open found no file (status 1).
RecordFile* open_state(int32_t unit, int32_t& status, int32_t name_length, std::string_view name) {
    // status works both ways: its value on entry tells Openan how to treat a missing file
    // (open_quiet or 0), on return it is the result.
    Openan(unit, status, name_length, name, open_old, form_unformatted, access_direct, kStateRecordLen, 0, kSpare);
    if (status != 0) return nullptr;
    return find_unit(unit);
}

// Reads the three lines of a current-project file, rewinds it and writes the
// new plan folder as line 1 followed by the old lines 2 and 3.
int32_t rewrite_nampr(RecordFile& f, std::string_view line1) {
    std::array<std::string, 3> lines;
    for (auto& l : lines) {
        if (f.read_line(l) != iostat::ok) {
            l.clear();
            // A short file is accepted: the lines not reached stay empty and are written as one
            // blank each.
            break;
        }
        if (l.size() > kStatePathText) l.resize(kStatePathText);
    }
    int32_t st = f.rewind();
    if (st == iostat::ok) st = f.write_line(line1);
    if (st == iostat::ok) st = f.write_line(up_to_last_nonblank(lines[1]));
    if (st == iostat::ok) st = f.write_line(up_to_last_nonblank(lines[2]));
    return st;
}

// Asks through unit_existence with open_exists; flag 1 means that the file is there.
bool exists_dos(const std::string& path) {
    int32_t flag = 0;
    Openan(unit_existence, flag, static_cast<int32_t>(path.size()), path, open_exists, form_formatted,
           access_sequential, 0, 0, kSpare);
    return flag == 1;
}

// Drive C and number 7 give "C:\SKELDAU\W7\"; callers append "D1\" or "$.NAM".
std::string project_folder(char drive, int32_t number) {
    return std::string(1, drive) + ":\\SKELDAU\\W" + std::to_string(number) + "\\";
}

// The search order: the drive of the stored plan folder, then every drive C
// to Z of the drive map.
std::vector<char> search_drives(char first) {
    std::vector<char> drives;
    // The stored drive goes first even if the drive map lacks it, and the loop leaves it out so
    // that it is not searched twice. A blank, for an empty entry 2, is no letter and adds nothing.
    if (is_letter(first)) drives.push_back(first);
    for (char d = 'C'; d <= 'Z'; ++d)
        if (d != first && dos_drive_folder(d).has_value()) drives.push_back(d);
    return drives;
}

// The engine of Pfadx and Pfadx2.
void load_and_find(int32_t unit, int32_t& status, int32_t name_length, std::string_view name, bool fixed_ww) {
    // The first open is quiet, so a missing state file comes back here as a status and can be
    // reported by the second open.
    status = open_quiet;
    RecordFile* f = open_state(unit, status, name_length, name);
    if (f == nullptr) {
        // Without the manager's state file no path is known: report it as a
        // file that cannot be opened (this ends the program).
        status = 0;
        f = open_state(unit, status, name_length, name);
        if (f == nullptr) program_exit(kExitFailure);
    }
    std::vector<uint8_t> rec;
    if (f->read_record(1, rec) == iostat::ok) {
        int16_t first_value = 0;
        RecordCursor(rec).get_i16(first_value);
    }
    // Entries 1 to 6 are emptied first, so one whose record is missing or short does not keep a
    // path from an earlier load.
    for (int32_t i = 1; i <= 6; ++i) Pfads(i, 0, Text<80>());
    for (int32_t i = 1; i <= ALLGPF::kEntries; ++i) {
        int32_t len = 0;
        std::string text;
        // Entry i lies in record i + 4, so the plan folder, entry 2, is record 6. An unreadable
        // record is passed over and the others are still loaded.
        if (!read_path_record(*f, i + 4, len, text)) continue;
        allgpf.path[static_cast<std::size_t>(i - 1)].set_slice(1, kStatePathText, text);
        allgpf.len[static_cast<std::size_t>(i - 1)] = static_cast<int16_t>(len);
    }
    // Has to follow the loop: entry 6 is fixed and replaces whatever record 10 held.
    set_path_entry(6, kP1w);

    const std::string_view plan_name = fixed_ww ? "PLAN.DAT" : "PLANN";
    // The usual case: the stored folder still holds a plan, so neither the state file nor
    // "NAMPR.TXT" is touched.
    if (!path_entry(2).empty() && exists_dos(std::string(path_entry(2)) + std::string(plan_name))) {
        int32_t flag = 0;
        Closan(unit, flag);
        status = 0;
        return;
    }

    const std::string_view entry2 = path_entry(2);
    // Taken before the search, as Pfads later replaces entry 2.
    const char first = entry2.empty() ? ' ' : upper(entry2[0]);
    for (const char d : search_drives(first)) {
        // The WW variant has one folder a drive. Otherwise numbers are tried upwards, so with W3
        // and W7 on the same drive W3 is taken, and a project on an earlier drive wins over both.
        const int32_t last = fixed_ww ? 1 : kMaxProject;
        for (int32_t i = 1; i <= last; ++i) {
            const std::string folder = fixed_ww ? std::string(1, d) + ":\\SKELDAU\\WW\\D1\\"
                                                : project_folder(d, i) + "D1\\";
            if (!exists_dos(folder + std::string(plan_name))) continue;

            const int32_t len = static_cast<int32_t>(folder.size());
            // Table, state file and "NAMPR.TXT" all get the folder found, so that the next start
            // finds it without a search. The unit must stay open until the record is written.
            Pfads(2, len, Text<80>(folder));
            f->write_record(kStatePlanRecord, path_record(len, folder));
            int32_t flag = 0;
            Closan(unit, flag);
            // The WW variant replaces the fixed work folder set above with the one on the drive
            // where the plan was found.
            if (fixed_ww) {
                const std::string p2w = std::string(1, d) + ":\\SKELDAU\\p2w\\";
                set_path_entry(6, p2w);
            }
            flag = 0;
            Openan(unit_existence, flag, static_cast<int32_t>(kNamprName.size()), kNamprName, open_unknown,
                   form_formatted, access_sequential, 0, 6, kSpare);
            if (RecordFile* n = find_unit(unit_existence)) rewrite_nampr(*n, folder);
            Closan(unit_existence, flag);
            status = 0;
            return;
        }
    }

    int32_t flag = 0;
    Closan(unit, flag);
    shell().message_box("Bemerkung", kNoProjectText, BoxKind::ok, BoxIcon::error);
    // The program cannot run without a project: end as a failure.
    program_exit(kExitFailure);
}

// Window routines: files opened straight through the record layer, never
// ending the program.
std::unique_ptr<RecordFile> open_plain(std::string_view dos, OpenStatus st, Form form, Access access,
                                       int32_t reclen) {
    std::unique_ptr<RecordFile> f;
    if (RecordFile::open_dos(dos, st, form, access, reclen, f) != iostat::ok) return nullptr;
    return f;
}

// The first 38 characters of the name file, blank-padded, NUL in column 39.
bool read_project_name(const std::string& name_file, Text<39>& out) {
    auto f = open_plain(name_file, OpenStatus::Old, Form::Formatted, Access::Sequential, 0);
    if (!f) return false;
    std::string line;
    const int32_t st = f->read_line(line);
    f->close();
    // End of file is accepted too, so an empty name file does not make the project count as
    // missing.
    if (st != iostat::ok && st != iostat::end_of_file) return false;
    // At most 38 characters are taken, which leaves column 39 free for the NUL. out is set only
    // after that, so a failure leaves the caller's name as it was.
    Text<39> t(std::string_view(line).substr(0, std::min<std::size_t>(line.size(), 38)));
    t(39) = '\0';
    out = t;
    return true;
}

std::string c_text(std::string_view s) {
    // Text after a NUL is dropped before the blanks are trimmed; without a NUL the whole text is
    // kept.
    const auto nul = s.find('\0');
    return std::string(text_trim_right(s.substr(0, nul)));
}

// The status of a write on the unit, then of its close: the record goes
// out to the file only at the close, whose failure is the write's.
int32_t written_and_closed(int32_t unit, int32_t written) {
    // The close comes first and in every case, so the unit is free again after a failed write too.
    // The status of the write goes before that of the close.
    const int32_t closed = close_unit(unit);
    return written != iostat::ok ? written : closed;
}

}  // namespace

// Searches the numbered project folders for "PLANN".
void Pfadx(const int32_t& unit, int32_t& status, const int32_t& name_length, std::string_view name) {
    load_and_find(unit, status, name_length, name, false);
}

// Searches the WW folder of each drive for "PLAN.DAT".
void Pfadx2(const int32_t& unit, int32_t& status, const int32_t& name_length, std::string_view name) {
    load_and_find(unit, status, name_length, name, true);
}

void Pfadsw(const int32_t& index, const int32_t& length, const Text<80>& path, const int32_t& unit,
            int32_t& status, const int32_t& set_flag, const int32_t& name_length, std::string_view name) {
    // Record max(i + 4, 5) would put any index below 1 over entry 1.
    if (!valid_entry(index)) {
        status = iostat::bad_record_number;
        return;
    }
    // The table in memory changes only with set_flag 1, and before the file is opened, so it keeps
    // the new path even when the record cannot be written.
    if (set_flag == 1) Pfads(index, length, path);
    RecordFile* f = open_state(unit, status, name_length, name);
    if (f == nullptr) return;
    status = written_and_closed(unit, f->write_record(index + 4, path_record(length, path.view())));
}

// Takes the record number itself, not the entry index: record 6 here is what Pfadsw writes for
// index 2. The path table is left alone, so a changed path counts in memory only after a new load
// or a call of Pfads.
void Pfadwr(const int32_t& record, const int32_t& length, std::string_view text, const int32_t& unit,
            int32_t& status, const int32_t& name_length, std::string_view name) {
    if (record < 1) {
        status = iostat::bad_record_number;
        return;
    }
    RecordFile* f = open_state(unit, status, name_length, name);
    if (f == nullptr) return;
    status = written_and_closed(unit, f->write_record(record, path_record(length, text)));
}

void Pfadrd(const int32_t& record, int32_t& length, Text<80>& text, const int32_t& unit, int32_t& status,
            const int32_t& name_length, std::string_view name) {
    // Cleared before anything can fail, so on an error the caller gets length 0 and a blank text,
    // never half a record.
    length = 0;
    text = Text<80>();
    if (record < 1) {
        status = iostat::bad_record_number;
        return;
    }
    RecordFile* f = open_state(unit, status, name_length, name);
    if (f == nullptr) return;
    std::vector<uint8_t> rec;
    status = f->read_record(record, rec);
    if (status == iostat::ok) {
        RecordCursor c(rec);
        int16_t n = 0;
        std::string t;
        status = c.get_i16(n);
        if (status == iostat::ok) status = c.get_text(t, kStatePathText);
        if (status == iostat::ok) {
            length = clamp_state_len(n);
            text = Text<80>(t);
        }
    }
    // The close has a flag of its own, so it cannot cover up the status of the read.
    int32_t flag = 0;
    Closan(unit, flag);
}

void Pfadkl(const int32_t& unit, int32_t& status, const int32_t& name_length, std::string_view name) {
    RecordFile* f = open_state(unit, status, name_length, name);
    if (f == nullptr) return;
    std::vector<uint8_t> rec;
    // Record 1 is read for its status alone; if that fails, no codes are read.
    status = f->read_record(1, rec);
    for (int32_t r = 2; r <= 3 && status == iostat::ok; ++r) {
        status = f->read_record(r, rec);
        if (status != iostat::ok) break;
        RecordCursor c(rec);
        // Each of the two records holds seven pairs of a 16-bit value and a 5-character code, 49
        // of its 52 bytes. The pair k = 2 of record 3 goes to index 9, which Pfadkz returns for
        // index 10.
        for (int32_t k = 0; k < 7; ++k) {
            int16_t v = 0;
            std::string code;
            // The break leaves only the inner loop; the status then ends the outer one. Codes read
            // up to there stay in the table.
            if ((status = c.get_i16(v)) != iostat::ok || (status = c.get_text(code, 5)) != iostat::ok) break;
            const auto i = static_cast<std::size_t>((r - 2) * 7 + k);
            allgpf.code[i] = Text<5>(code);
            allgpf.code_value[i] = v;
        }
    }
    int32_t flag = 0;
    Closan(unit, flag);
}

void Pfadkz(const int32_t& index, Text<5>& code, int32_t& value) {
    // An index outside the table gives a blank code and 0, not an error.
    if (index < 1 || index > ALLGPF::kCodes) {
        code = Text<5>();
        value = 0;
        return;
    }
    code = allgpf.code[static_cast<std::size_t>(index - 1)];
    value = allgpf.code_value[static_cast<std::size_t>(index - 1)];
}

// Asks the state file and not the path table, so it gives the project stored there even if the
// table was loaded earlier.
int32_t prjnamr(Text<5>& drive, Text<39>& project_name, int32_t& project_number) {
    auto f = open_plain("rechnen", OpenStatus::Old, Form::Unformatted, Access::Direct, kStateRecordLen);
    if (!f) return 0;
    int32_t len = 0;
    std::string text;
    const bool ok = read_path_record(*f, kStatePlanRecord, len, text);
    f->close();
    if (!ok) return 0;
    // The record pads the path with blanks; the stored length cuts them off.
    return prjnamp(text.substr(0, static_cast<std::size_t>(len)), drive, project_name, project_number);
}

int32_t prjnamp(std::string_view plan_folder, Text<5>& drive, Text<39>& project_name, int32_t& project_number) {
    // Accepts text from a C-style buffer as well: it is cut at the first NUL and loses its
    // trailing blanks.
    const std::string folder = c_text(plan_folder);
    // "X:\...\Wn\D1\": the project folder is the plan folder without "D1\".
    if (folder.size() < 6 || folder[1] != ':') return 0;
    const std::string tail = folder.substr(folder.size() - 3);
    if (upper(tail[0]) != 'D' || tail[1] != '1' || tail[2] != '\\') return 0;
    const std::string project = folder.substr(0, folder.size() - 3);
    const std::string without_sep = project.substr(0, project.size() - 1);
    // "C:\SKELDAU\W12\D1\" has become "C:\SKELDAU\W12" here, and the part after the last separator
    // is "W12", project 12. The colon counts as a separator for a path without a backslash after
    // the drive.
    const auto cut = without_sep.find_last_of("\\:");
    const std::string dir = cut == std::string::npos ? without_sep : without_sep.substr(cut + 1);
    int32_t number = 0;
    // A W and one to three digits, so the number stays at 999 or below and cannot overflow.
    if (dir.size() < 2 || dir.size() > 4 || upper(dir[0]) != 'W') return 0;
    for (std::size_t i = 1; i < dir.size(); ++i) {
        if (dir[i] < '0' || dir[i] > '9') return 0;
        number = number * 10 + (dir[i] - '0');
    }
    Text<39> name;
    if (!read_project_name(project + "$.NAM", name)) return 0;
    Text<5> d;
    d(1) = folder[0];
    d(2) = ':';
    d(3) = '\0';
    // The results are handed over only once the name file has been read; an answer of 0 leaves the
    // caller's variables unchanged.
    drive = d;
    project_name = name;
    project_number = number;
    return 1;
}

int32_t prjnamw(char drive, int32_t project_number, Text<39>& project_name) {
    if (project_number < 0 || project_number > 999) return 0;
    Text<39> name;
    if (!read_project_name(project_folder(drive, project_number) + "$.NAM", name)) return 0;
    // The file holds the name in the DOS code page and the caller gets it in ANSI, unlike from
    // prjnamp, which does not convert. The NUL in column 39 is left out of the conversion.
    dos_to_ansi_inplace(std::span<char>(name.data(), 38));
    project_name = name;
    return 1;
}

int32_t prjsetz(char drive, std::string_view /*project_name*/, int32_t project_number) {
    const char d = upper(drive);
    if (!is_letter(d) || project_number < 1 || project_number > kMaxProject) return 0;
    const std::string folder = project_folder(d, project_number) + "D1\\";
    auto f = open_plain("rechnen", OpenStatus::Old, Form::Unformatted, Access::Direct, kStateRecordLen);
    if (!f) return 0;
    int32_t st = f->write_record(kStatePlanRecord, path_record(static_cast<int32_t>(folder.size()), folder));
    // The file is closed even after a failed write, and the first failure is the one that counts.
    if (int32_t c = f->close(); st == iostat::ok) st = c;
    if (st != iostat::ok) return 0;
    // Set only after the state record was written and closed without an error.
    project_dialog.plan_folder = folder;
    auto n = open_plain("nampr.txt", OpenStatus::Unknown, Form::Formatted, Access::Sequential, 0);
    if (!n) return 0;
    st = rewrite_nampr(*n, folder);
    if (int32_t c = n->close(); st == iostat::ok) st = c;
    return st == iostat::ok ? 1 : 0;
}

// The drive must be in the drive map and its folder must exist. With ec a folder that cannot be
// examined gives false and no exception.
bool drvtest(char drive) {
    const auto folder = dos_drive_folder(drive);
    if (!folder) return false;
    std::error_code ec;
    return fs::is_directory(*folder, ec);
}

bool plan_file_opens(char drive, int32_t project_number) {
    const char d = upper(drive);
    if (!is_letter(d) || project_number < 1 || project_number > kMaxProject) return false;
    // Opening with the record length of a plan is the whole test; no record is read.
    auto f = open_plain(project_folder(d, project_number) + "D1\\PLANN", OpenStatus::Old, Form::Unformatted,
                        Access::Direct, kPlanRecordLen);
    if (!f) return false;
    f->close();
    return true;
}
