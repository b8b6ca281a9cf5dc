/*
 * Stores a finished position into the project plan and handles its description text. Pabspr is the
 * main path: it checks that the position may be stored, copies the work files to the plan folder,
 * deletes data files no longer in use and then writes the plan record. Ippa runs the same store as
 * a temporary save, with a marker in compos that Pabspr turns into record integers. The Dat0 group
 * reads, writes and edits the 25 description lines, and Potxa prints them under a heading. These
 * routines share compos and posfiles, so both must describe the current position before a store
 * begins.
 */
#include "framework/project/posstore.h"

#include <sys/stat.h>

#include <algorithm>
#include <bitset>
#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "framework/project/handover.h"
#include "framework/files/openan.h"
#include "framework/project/pfad.h"
#include "framework/project/plan.h"
#include "framework/files/print.h"
#include "framework/files/progend.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/skd_pos.h"
#include "platform/omnilib/omnilib.h"
#include "platform/qwin/shell.h"
#include "platform/win/codepage.h"
#include "platform/win/dospath.h"

namespace {

constexpr int32_t kSpare = 0;
// The data file that is never deleted as free.
constexpr int32_t kKeptFile = 15;
// Units of the store.
constexpr int32_t kArb0Unit = 8;
constexpr int32_t kRecordUnit = 3;
constexpr int32_t kClosedAtEnd = 14;
// Where Potxa reads the description when unit 11 carries the listing.
constexpr int32_t kPotxaSpareUnit = 98;

// A path that cannot be mapped, a folder and a failed query all count as not present; the error
// code variant keeps the query from throwing.
bool file_present(std::string_view dos) {
    const DosPathResult r = dos_map(dos);
    std::error_code ec;
    return r.ok && fs::is_regular_file(r.path, ec);
}

void report(const std::string& utf8) { Error_Message(utf8_to_dos(utf8)); }

void report_copy(std::string_view source, std::string_view target, int32_t status) {
    report("Die Datei " + dos_to_utf8(source) + " konnte nicht nach " + dos_to_utf8(target) +
           " kopiert werden (Status " + std::to_string(status) + "). Die Position wurde nicht gespeichert.");
}

std::string trimmed(std::string_view s) { return std::string(text_trim_right(s)); }

void view_only_message() {
    std::array<Text<80>, 24> lines;
    const auto& h = posstore_hooks();
    std::string caption, text;
    // The mask text comes in the DOS code page and is converted before it is shown. Without the
    // hook or the mask, the fixed text below takes its place.
    if (h.mask_lines && h.mask_lines(kStoreMaskFile, 400, lines)) {
        caption = trimmed(lines[0].slice(1, 20));
        const std::size_t first = compos.batch_mode == 3 ? 3 : 1;  // lines 4 and 5, else 2 and 3
        text = trimmed(lines[first].view()) + "\n\r" + trimmed(lines[first + 1].view());
        caption = dos_to_utf8(caption);
        text = dos_to_utf8(text);
    } else {
        caption = "Nur ansehen";
        text = "Die Position ist nur zum Ansehen geöffnet.\n\rSie wird nicht gespeichert.";
    }
    shell().message_box(caption, text, BoxKind::ok);
}

// True when the plan record of the position names another user as the
// lock holder, or (locking on) omnilib reports it held by another user.
bool held_by_other(int32_t number) {
    const PlanRecord* rec = plan_record(number);
    // A position outside the table counts as not held, so callers must test plan_record themselves
    // to tell the two cases apart.
    if (rec == nullptr) return false;
    Text<50> user;
    get_name(user);
    // Columns 96 to 145 are the record's user name. A lock under the current user's own name does
    // not stop the store here; omnilib is still asked afterwards when locking is on.
    if (!plan_lock_free(*rec) && omni_text(rec->slice(96, 145)) != omni_text(user.view())) return true;
    if (skd_pos.on(plan_locking)) {
        int32_t locked = 0;
        IsPositionLocked(number, locked, path_entry(2));
        if (locked == 1) return true;
    }
    return false;
}

// Gives the plan table back in the order 1, 2; the result of slot 1.
int32_t give_back() {
    // The result is taken from slot 1 because Pabspr reads from it whether the changed record was
    // written; the result of slot 2 is dropped.
    const int32_t r = Plnfre(1);
    Plnfre(2);
    return r;
}

Text<25> nul_field() {
    Text<25> t;
    t(1) = '\0';
    return t;
}

// Reads a description file; nul: NULs become blanks.
void read_description(int32_t unit, std::string_view name, int32_t path_index, bool nul, Description& lines,
                      int32_t& status, int32_t spare) {
    // Blanked first, so that a failed open or a file with fewer than 25 lines leaves blank lines
    // and no old text.
    for (auto& l : lines) l = Text<kDescriptionWidth>();
    int32_t flag = 0;
    Openan(unit, flag, static_cast<int32_t>(name.size()), name, open_unknown, form_formatted, access_sequential, 0,
           path_index, spare);
    if (flag != 0) {
        status = flag;
        return;
    }
    status = 0;
    RecordFile* f = find_unit(unit);
    if (f == nullptr) {
        status = iostat::unit_not_open;
        return;
    }
    std::string line;
    for (auto& l : lines) {
        const int32_t io = f->read_line(line);
        if (io != iostat::ok) {
            // End of file is the normal end of a short description and leaves status at 0. Any
            // other error goes into status, keeps the lines read so far and still reaches the
            // close, which reports into its own flag so that status survives.
            if (io != iostat::end_of_file) status = io;
            break;
        }
        l = Text<kDescriptionWidth>(line);
        if (nul) std::replace(l.data(), l.data() + kDescriptionWidth, '\0', ' ');
    }
    Closan(unit, flag);
    for (auto& l : lines)
        if (l(1) == '\x1A') l = Text<kDescriptionWidth>();
}

void write_description(int32_t unit, std::string_view name, int32_t path_index, const Description& lines,
                       int32_t& status, int32_t spare) {
    int32_t flag = 0;
    Openan(unit, flag, static_cast<int32_t>(name.size()), name, open_unknown, form_formatted, access_sequential, 0,
           path_index, spare);
    if (flag != 0) {
        status = flag;
        return;
    }
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const auto& l : lines) out.push_back(l.str());
    status = replace_unit_lines(unit, out);
}

// Holds the replacement for Ippa in a local static, which exists from the first call on, whatever
// the start-up order of other globals.
std::function<void()>& ippa_hook() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

// Stores the position in compos. The order matters: first the tests, then the copies, then the
// deletions, and the plan record last. A refusal or a failed copy therefore leaves the old data
// files undeleted and the record unwritten, although copies made before a failed one remain. Once
// the table is loaded, each return gives it back first; a new exit must do the same.
void Pabspr(int32_t& status) {
    status = store_ok;
    // 1. A view-only position is not stored.
    if (comdru.param[27] == 1) {
        view_only_message();
        status = store_view_only;
        return;
    }
    // 2. The plan table, with the position in it.
    Plnlad(2);
    Plnlad(1);
    if (plan_record(compos.number) == nullptr) {
        report("Die Position " + std::to_string(compos.number) +
               " steht nicht im Plan des Projekts. Sie wurde nicht gespeichert.");
        give_back();
        status = store_no_plan;
        return;
    }
    // 3. Another user's lock stops the store.
    const HandoverHooks& hh = handover_hooks();
    if (held_by_other(compos.number)) {
        Message_LockPosition(hh.frame);
        give_back();
        status = store_locked;
        return;
    }
    // 4. The hand-over file again (with locking on this takes the lock again
    // and ends the program when another user holds it).
    const int32_t before = compos.number;
    handover_read(unit_handover, compos);
    // The hand-over file may name another position than the one tested above, so the plan and lock
    // tests are repeated for a changed number. With an unchanged number the earlier answers stand.
    if (compos.number != before && (plan_record(compos.number) == nullptr || held_by_other(compos.number))) {
        if (plan_record(compos.number) == nullptr) {
            report("Die Position " + std::to_string(compos.number) +
                   " steht nicht im Plan des Projekts. Sie wurde nicht gespeichert.");
            status = store_no_plan;
        } else {
            Message_LockPosition(hh.frame);
            status = store_locked;
        }
        give_back();
        return;
    }
    // Taken only after the hand-over read, which can change compos.number. The file names and the
    // record below are built from this copy.
    const int32_t number = compos.number;
    // A plan folder whose data-file paths the copy could not take whole.
    if (static_cast<int32_t>(position_data_file(number, 1).size()) > datu_max_path) {
        report("Der Pfad " + dos_to_utf8(path_entry(2)) +
               " ist zu lang für die Dateien der Position. Sie wurde nicht gespeichert.");
        give_back();
        status = store_copy_failed;
        return;
    }

    // 5. Name of data file 001 and the program type.
    int32_t k = compos.type_index;
    // An index outside 1 to 5 falls back to the first type and is corrected in compos too. A blank
    // entry in the list leaves compos.type as it was.
    if (k < 1 || k > POSFILES::kProgramTypes) {
        k = 1;
        compos.type_index = 1;
    }
    const Text<5>& type = posfiles.program_types[static_cast<std::size_t>(k - 1)];
    if (!type.blank()) compos.type = type;

    // 6 to 8. What is to be stored: the work files that lie there. A
    // write-protected project and a work file that this run neither fetched
    // nor made stop the store before anything is copied; then every copy is
    // made, and a failed one stops the store before anything is deleted or
    // the record is written.
    const bool keep1 = posfiles.keep_001 == 1;
    // The description's work copy lies in the folder of path entry 4, unlike the other work files,
    // so it needs its full path for the presence test and the messages.
    std::string arb0;
    openan_full_path(4, 4, "arb0", arb0);
    const bool store1 = !keep1 && file_present("arb1");
    const bool store0 = file_present(arb0);
    std::vector<int32_t> listed;
    // Keeps a negative or too large count from running outside the array of 20.
    const int32_t count = std::clamp(posfiles.work_count, 0, POSFILES::kWorkFiles);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t n = posfiles.work_files[static_cast<std::size_t>(i)];
        // Number 0 is left out because the description has its own path below, numbers above 100
        // because they are outputs and have no ownership mark, and 1 when data file 001 is to be
        // kept.
        if (n < 1 || n > kHighestWorkFile || (n == 1 && keep1)) continue;
        listed.push_back(n);
    }
    if (Is_Projekt_Schreibgeschuzt(std::string(path_entry(2)) + "plann") != 0) {
        report("Das Projekt " + dos_to_utf8(path_entry(2)) +
               " ist schreibgeschützt. Die Position wurde nicht gespeichert.");
        give_back();
        status = store_write_protected;
        return;
    }
    {
        std::vector<std::pair<std::string, int32_t>> present;
        if (store1) present.emplace_back("arb1", 1);
        if (store0) present.emplace_back(arb0, 0);
        for (const int32_t n : listed)
            if (const std::string work = work_file_name(n).trimmed(); file_present(work)) present.emplace_back(work, n);
        for (const auto& [work, n] : present) {
            // All present files are tested before the first copy, so a single foreign file stops
            // the store while the plan folder is still unchanged.
            if (work_file_ours(n)) continue;
            report("Die Arbeitsdatei " + dos_to_utf8(work) +
                   " wurde in diesem Lauf weder geholt noch angelegt; sie wird nicht als " +
                   dos_to_utf8(position_data_file(number, n)) + " gespeichert. Die Position wurde nicht gespeichert.");
            give_back();
            status = store_foreign_work_file;
            return;
        }
    }
    std::bitset<kHighestWorkFile + 1> stored;
    // Reports, gives the table back and sets the status. It returns void, so "return fail(...)"
    // both cleans up and leaves Pabspr.
    const auto fail = [&](std::string_view source, std::string_view target, int32_t st) {
        report_copy(source, target, st);
        give_back();
        status = store_copy_failed;
    };
    if (store1) {
        int32_t st = 0;
        Sdatena(st);
        if (st != 0) return fail("arb1", position_data_file(number, 1), st);
        stored.set(1);
        compos.file_flags(1) = '1';
    }
    // The description is not copied byte by byte: it is read into lines and written again, so the
    // data file gets 25 lines of at most 66 characters. A failed read skips the write and ends in
    // the same error.
    if (store0) {
        Description lines;
        int32_t st = 0;
        Dat0a(kArb0Unit, lines, st, kSpare);
        Text<14> name0;
        Posnsr(number, 0, name0);
        if (st == 0) Dat0s(unit_outputs, name0, lines, st, kSpare);
        if (st != 0) return fail(arb0, position_data_file(number, 0), st);
    }
    for (const int32_t n : listed) {
        // Set before the presence test on purpose: a listed file without a work file here is still
        // in use, and the '1' keeps step 9 from deleting its data file.
        if (n <= COMPOS::kFlags) compos.file_flags(static_cast<std::size_t>(n)) = '1';
        const std::string work = work_file_name(n).trimmed();
        if (!file_present(work)) continue;
        int32_t st = 0;
        Datu(number, n, 2, st);
        if (st != 0) return fail(work, position_data_file(number, n), st);
        stored.set(static_cast<std::size_t>(n));
    }

    // 9. Free data files (never 15, never one just stored).
    for (int32_t n = 1; n <= COMPOS::kFlags; ++n) {
        if (n == kKeptFile || stored.test(static_cast<std::size_t>(n))) continue;
        // Only an explicit '0' frees a file; a blank or other character leaves it alone.
        if (compos.file_flags(static_cast<std::size_t>(n)) != '0') continue;
        Text<14> name;
        Posnsr(number, n, name);
        int32_t flag = 0;
        // The flag is not looked at afterwards, so a file that does not exist or cannot be deleted
        // does not stop the store.
        Openan(unit_step_files, flag, 11, name.view(), open_delete, form_formatted, access_sequential, 0, 2, kSpare);
    }
    // 10. Every numbered output of the position.
    {
        Text<14> name;
        Posnsr(number, 0, name);
        for (char d = '1'; d <= '9'; ++d) {
            const std::string pattern = std::string(name.slice(1, 8)) + d + "??";
            int32_t flag = 0;
            Openan(unit_step_files, flag, static_cast<int32_t>(pattern.size()), pattern, open_delete,
                   form_formatted, access_sequential, 0, 2, kSpare);
        }
    }

    // 11. Record integers.
    if (compos.temp_save_marker == 1) {
        compos.ints[13] = compos.temp_save_step;
        compos.ints[14] = 1;
    } else {
        compos.ints[13] = 0;
        compos.ints[14] = 0;
    }
    compos.ints[12] = 410;

    // 12. Texts of the record: the lock field freed, the date of data file 001.
    compos.user_name = Text<50>();
    compos.user_name(1) = '\0';
    compos.date2 = nul_field();
    // A name set in compos is taken within the plan folder; a blank one means the usual data file
    // 001. The copies are done by now, so the date read is that of the file as just stored.
    const std::string file1 = compos.file1_name.blank()
                                  ? position_data_file(number, 1)
                                  : std::string(path_entry(2)) + compos.file1_name.trimmed();
    modify_date(file1, compos.date2);
    if (compos.batch_mode == 1) {
        compos.second_text = posfiles.batch_text;
        // Must follow modify_date, or date1 would take the NUL field instead of the file's date.
        // Outside batch mode 1, date1 and the second text go on unchanged.
        compos.date1 = compos.date2;
    }

    // 13. The record into the table. The titles go as copies: the record keeps
    // its own, and the position keeps its titles.
    compos.reals[0] = 1.0F;
    Text<50> title1 = compos.title1;
    Text<50> title2 = compos.title2;
    Plwr(number, kRecordUnit, compos.file_flags, compos.ints, compos.reals, title1, title2, compos.text34,
         compos.name, compos.type);

    // 14. Slot 1 writes the changed record back and tells the manager.
    close_unit(kClosedAtEnd);
    // Plwr above only changed the table; whether the record reached the plan shows here. The data
    // files are already stored, so both failures below concern the record alone, and any other
    // result leaves the status at store_ok.
    const int32_t back = give_back();
    if (back == plan_write_failed) {
        report("Der Eintrag der Position " + std::to_string(number) + " im Plan " + dos_to_utf8(path_entry(2)) +
               "plann konnte nicht geschrieben werden (schreibgeschützt oder kein Platz). Die Dateien der "
               "Position sind gespeichert, ihr Eintrag im Plan ist unverändert.");
        status = store_record_failed;
    } else if (back == plan_conflict) {
        report("Die Position wurde inzwischen von einem anderen Benutzer übernommen. "
               "Ihr Eintrag im Plan wurde nicht geändert.");
        status = store_conflict;
    }
}

// Runs the normal store with the temporary marker on. The guard object clears the marker when the
// function is left, also by an exception, so that the next normal store is not recorded as
// temporary. The store's status is not passed on; the user learns of a failure from Pabspr's
// messages.
void ippa_default() {
    struct MarkerOff {
        ~MarkerOff() { compos.temp_save_marker = 0; }
    } off;
    compos.temp_save_marker = 1;
    int32_t status = 0;
    Pabspr(status);
}

void Ippa() {
    if (const auto& h = ippa_hook()) {
        h();
        return;
    }
    ippa_default();
}

// An empty function brings back the default, because Ippa tests the hook before calling it.
void set_ippa_hook(std::function<void()> hook) { ippa_hook() = std::move(hook); }

// Reads the stored description from the plan folder (path entry 2). NULs become blanks here, while
// Dat0a takes the work copy's characters as they are.
void Dat0(const int32_t& unit, const Text<14>& name, Description& lines, int32_t& status, const int32_t& spare) {
    read_description(unit, text_trim_right(name.view()), 2, true, lines, status, spare);
}

void Dat0a(const int32_t& unit, Description& lines, int32_t& status, const int32_t& spare) {
    read_description(unit, "arb0", 4, false, lines, status, spare);
}

void Dat0s(const int32_t& unit, const Text<14>& name, const Description& lines, int32_t& status,
           const int32_t& spare) {
    write_description(unit, text_trim_right(name.view()), 2, lines, status, spare);
}

// The mark follows the result: success lets Pabspr store "arb0", and a failed write clears an
// earlier mark, after which Pabspr refuses an "arb0" that still lies there.
void Dat0as(const int32_t& unit, const Description& lines, int32_t& status, const int32_t& spare) {
    write_description(unit, "arb0", 4, lines, status, spare);
    mark_work_file_made(0, status == 0);
}

// The code is returned and also kept in posfiles, where later code can ask how the editor was
// left. Without an editor the lines stay unchanged and the code is 1.
int32_t Dat0e(Description& lines) {
    const PosStoreHooks& h = posstore_hooks();
    const int32_t code = h.description_editor ? h.description_editor(lines) : 1;
    posfiles.editor_code = code;
    return code;
}

// Prints the position's heading and description to the listing. The put helper keeps the first
// status other than 0 and lets the output go on, so a later success cannot hide an earlier error.
// A failed read of the description is not reported in status; the lines that were not read are
// simply blank.
void Potxa(int32_t& status, const int32_t& spare, const int32_t& title_flag, const int32_t& title_length,
           std::string_view title_text) {
    status = 0;
    const auto put = [&](int32_t io) {
        if (status == 0) status = io;
    };
    // 1. The description; unit 11 unless it carries the listing.
    Description lines;
    {
        Text<14> name0;
        int32_t st = 0;
        if (Posnsr(compos.number, 0, name0) == 0) {
            const int32_t unit = find_unit(unit_outputs) == nullptr ? unit_outputs : kPotxaSpareUnit;
            Dat0(unit, name0, lines, st, spare);
        }
    }
    // 2. The title.
    std::string title;
    if (title_flag == 1) {
        // The length is limited to 0 to 40 before the cast, since a negative value would become a
        // huge unsigned one, and then to the text itself: length 60 with a text of 25 characters
        // gives 40, then 25.
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::clamp(title_length, 0, 40)),
                                             title_text.size());
        title = std::string(title_text.substr(0, n));
    } else {
        const PosStoreHooks& h = posstore_hooks();
        const Text<30> name = h.long_name ? h.long_name(compos.type) : Text<30>();
        title = name.trimmed();
    }
    // 3. Control records.
    int32_t result = 0;
    put(Zeilzn(1, 0, result, 1, " "));
    put(Zeilzn(30, 0, result, 21, "POSITIONSBESCHREIBUNG"));
    // 4. The heading.
    std::string name = compos.name.trimmed();
    if (name.empty()) name = " ";
    const Text<kDescriptionWidth> heading(std::string(skd_pos.on(plan_q_program) ? "PLAN: " : "POS.: ") + name +
                                          "   " + title);
    put(Fnwz7(1, " "));
    put(Fnwz7(1, " "));
    put(Fnwz7(65, heading.view()));
    put(Fnwz7(1, " "));
    put(Fnwz7(1, " "));
    put(Zeilzn(23, 1, result, 1, " "));
    // 5. Positions of these programs have no description block.
    if (compos.type == "Q.526" || compos.type == "Q.731") return;
    // 6. The lines up to the last one that holds anything.
    std::size_t last = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].len_trim() > 0) last = i + 1;
    if (last == 0) return;
    for (std::size_t i = 0; i < last; ++i) {
        // A blank line inside the block is sent with length 1, that is as one blank, so that it
        // keeps its place in the listing.
        const auto n = static_cast<int32_t>(std::max<std::size_t>(lines[i].len_trim(), 1));
        put(Fnwz7(n, lines[i].view()));
    }
    put(Fnwz7(1, " "));
}
