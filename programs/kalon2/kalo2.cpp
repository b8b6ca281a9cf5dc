#include "programs/kalon2/kalo2.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "Forwin/winsetup.h"
#include "framework/files/openan.h"
#include "framework/files/print.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "framework/project/batch.h"
#include "framework/project/chaining.h"
#include "framework/project/handover.h"
#include "framework/project/plan.h"
#include "framework/screen/lmstat.h"
#include "incl/mpull.h"
#include "platform/omnilib/omnilib.h"
#include "platform/win/codepage.h"
#include "platform/win/fsys.h"
#include "programs/kalon2/kaloa.h"
#include "programs/thermal/klnb.h"
#include "programs/thermal/workfile.h"
#include "programs/thermal_screen/kaloi.h"
#include "programs/thermal_screen/klnpom.h"
#include "programs/thermal_screen/program_header.h"

namespace {

constexpr int32_t kWorkUnit = unit_handover;  // 7
constexpr int32_t kFormUnit = 30;
constexpr int32_t kPlanUnit = 3;
constexpr int32_t kPlanRecordBytes = 400;
constexpr int32_t kPlanPathIndex = 2;
constexpr std::size_t kWordVersion = 90;

// The first line of the form-sheet data file, in the Windows code page.
constexpr std::string_view kFormHead = "Formbl\xE4ter f\xFCr Programm ROZO 95";

// The two files of the run while they are written: beside the old file, in
// the file layer's naming of temp files (".NAME.PID.0.tmp"), which the
// start-up of a later program removes when this run was killed.
std::string beside(std::string_view full) {
    const std::size_t cut = full.find_last_of("\\:");
    const std::size_t at = cut == std::string_view::npos ? 0 : cut + 1;
    return std::string(full.substr(0, at)) + "." + std::string(full.substr(at)) + "." + std::to_string(::getpid()) +
           ".0.tmp";
}

struct RunFiles {
    std::string listing;      // full DOS names
    std::string form;
    int32_t listing_unit = unit_list;
    bool listing_open = false;
    bool form_open = false;

    // Removes what this run wrote beside the old files (by their exact
    // names; nothing else is touched).
    void discard() {
        int32_t flag = 0;
        if (form_open) Closan(kFormUnit, flag);
        if (listing_open) Closan(listing_unit, flag);
        form_open = listing_open = false;
        for (const std::string* f : {&listing, &form})
            if (!f->empty()) fsys::unlink(beside(*f));
    }
};
RunFiles run_files;

// Every end of a run that lists nothing: the message, the files of the run
// removed, the screen cleaned up, the lock given back, a failure status. In
// a batch run (output mode 2) the batch program is started first, so that
// the batch goes on with its next position.
[[noreturn]] void refuse(int32_t message, std::string_view utf8) {
    run_files.discard();
    if (message != 0) {
        Kpmeld(message);
    } else {
        Error_Message(utf8_to_dos(utf8));
    }
    Endmsk();
    release_taken_lock();
    int32_t output_mode = 0;
    Zeilzn(6, -1, output_mode, 1, " ");
    if (output_mode == 2) Chaist("STAPEL");
    program_exit(kExitFailure);
}

[[noreturn]] void refuse_write(std::string_view what, int32_t status) {
    refuse(0, "KALON2: " + std::string(what) + " der Position " + dos_to_utf8(compos.name.trimmed()) +
                  " konnte nicht geschrieben werden (Status " + std::to_string(status) +
                  "). Die Position wird nicht als berechnet markiert; ihre alten Dateien bleiben.");
}

std::string full_name(int32_t path_index, std::string_view name) {
    std::string full;
    if (!openan_full_path(path_index, static_cast<int32_t>(name.size()), name, full)) return {};
    return full;
}

// Opens a file of the run under its name beside the old file; a file that
// cannot be made there ends the run like a failed write.
void open_beside(int32_t unit, const std::string& full, std::string_view what) {
    const std::string temp = beside(full);
    fsys::unlink(temp);
    std::unique_ptr<RecordFile> f;
    const int32_t io = RecordFile::open_dos(temp, OpenStatus::New, Form::Formatted, Access::Sequential, 0, f);
    if (io != iostat::ok) refuse_write(what, io);
    attach_unit(unit, std::move(f));
}

void remove_old_work_file() {
    const std::string arb1 = full_name(kWorkfilePathIndex, "arb1");
    const int e = arb1.empty() ? EINVAL : fsys::unlink(arb1);
    if (e != 0 && e != ENOENT)
        refuse(0, "KALON2: Die alte Arbeitsdatei arb1 kann nicht entfernt werden (" + std::string(std::strerror(e)) +
                      "). Die Position wird nicht übernommen.");
}

// The titles the plan record holds (columns 246 to 345), so that the write
// keeps them as they are.
void stored_titles(int32_t n, Text<50>& title1, Text<50>& title2) {
    std::vector<uint8_t> old;
    RecordFile* f = find_unit(kPlanUnit);
    if (f == nullptr || f->read_record(n, old) != iostat::ok || old.size() < 345) {
        refuse(0, "KALON2: Der Eintrag der Position " + std::to_string(n) +
                      " im Plan PLANN kann nicht gelesen werden. Die Position wird nicht als berechnet markiert.");
    }
    const std::string_view r(reinterpret_cast<const char*>(old.data()), old.size());
    title1 = Text<50>(r.substr(245, 50));
    title2 = Text<50>(r.substr(295, 50));
}

// The titles the plan record holds, which the mark keeps.
struct PlanTitles {
    Text<50> title1, title2;
};

// Opens PLANN for the mark: the position's record must be there and the file
// writable, so that a plan the run cannot mark is found before the run's
// files replace the old ones.
PlanTitles open_plan_record() {
    int32_t flag = 0;
    Openan(kPlanUnit, flag, 5, "PLANN", open_old, form_unformatted, access_direct, kPlanRecordBytes, kPlanPathIndex, 0);
    const int32_t records = plan_file_records();
    if (compos.number < 1 || compos.number > records) {
        Closan(kPlanUnit, flag);
        refuse(0, "KALON2: Die Position " + std::to_string(compos.number) + " steht nicht im Plan PLANN (" +
                      std::to_string(records) + " Einträge). Sie wird nicht als berechnet markiert.");
    }
    if (const RecordFile* f = find_unit(kPlanUnit); f != nullptr && f->read_only()) {
        Closan(kPlanUnit, flag);
        refuse(0, "KALON2: Der Plan PLANN ist schreibgeschützt. Die Position " + dos_to_utf8(compos.name.trimmed()) +
                      " wird nicht als berechnet markiert; ihre alten Dateien bleiben.");
    }
    PlanTitles r;
    stored_titles(compos.number, r.title1, r.title2);
    return r;
}

// The hand-over file must take the hand-back: one the user may not write is
// found before the run's files replace the old ones and the plan is marked.
void check_handover_writable() {
    int32_t flag = open_quiet;  // a missing file gets this run's message and clean-up
    Openan(kWorkUnit, flag, static_cast<int32_t>(kHandoverName.size()), kHandoverName, open_old, form_formatted,
           access_sequential, 0, 4, 0);
    const RecordFile* f = find_unit(kWorkUnit);
    const bool writable = f != nullptr && !f->read_only();
    Closan(kWorkUnit, flag);
    if (!writable)
        refuse(0, "KALON2: Die Übergabedatei arbi fehlt oder ist schreibgeschützt. Die Position " +
                      dos_to_utf8(compos.name.trimmed()) +
                      " wird nicht als berechnet markiert; ihre alten Dateien bleiben.");
}

void mark_calculated(PlanTitles r) {
    compos.file_flags.set_slice(3, 3, "1");
    const int32_t st = Plwr(compos.number, kPlanUnit, compos.file_flags, compos.ints, compos.reals, r.title1,
                            r.title2, compos.text34, compos.name, compos.type);
    int32_t flag = 0;
    Closan(kPlanUnit, flag);
    if (st != 0) refuse_write("Der Eintrag im Plan PLANN", st);
}

}  // namespace

ProgramHeader kalon2_header() {
    // Program table, types and version blank: "versv" gives version and
    // date, and locking is on.
    return thermal_program_header();
}

std::string form_sheet_file_name(const COMPOS& p) {
    const std::string_view third = p.names14[2].view().substr(0, 12);
    if (third.substr(0, 3) != "dat" || third[7] != '.') return {};
    for (const char c : third.substr(3, 4))
        if (c < '0' || c > '9') return {};
    if (p.project_path_len < 0 || p.project_path_len > 80) return {};
    std::string name(p.project_path.view().substr(0, static_cast<std::size_t>(p.project_path_len)));
    name += third.substr(0, 8);
    name += "300";
    if (name.size() > static_cast<std::size_t>(open_max_path)) return {};
    return name;
}

int32_t write_form_sheet_head(int32_t unit) {
    RecordFile* f = find_unit(unit);
    return f == nullptr ? iostat::unit_not_open : f->write_line(kFormHead);
}

void Kaloar(int32_t& flag, const int32_t& unit) {
    mpull.help_stem = Text<10>("KALOSN");
    flag = kKaloarGoOn;
    std::vector<uint8_t> rec;
    RecordFile* f = find_unit(unit);
    if (f == nullptr || f->read_record(rec) != iostat::ok || rec.size() < kWorkfileHeadBytes) {
        flag = kKaloarUnreadable;
        return;
    }
    int32_t version = 0;
    std::memcpy(&version, rec.data() + (kWordVersion - 1) * 4, sizeof version);
    if (version >= 11 && version <= kWorkfileVersion) return;
    if (version > kWorkfileVersion || version < 0) {
        flag = kKaloarUnreadable;
        return;
    }
    Kpmeld(kMsgKalon2TooOld);
    flag = kKaloarTooOld;
}

void kalon2_load(int32_t& status) {
    kaloi_load(status);
    if (status == 0) Klnb();
}

void Kalo2() {
    // 1: the start-up.
    Inialr(kalon2_header());

    // 2: the take-over (with locking, the position's lock).
    COMPOS& p = compos;
    Pllir(kWorkUnit, p.name, p.number, p.handed_on, p.file_flags, p.ints, p.reals, p.title1, p.title2, p.text34,
          p.file1_name, p.type, p.version, p.program_title, p.names14, p.type_index, p.project_path_len,
          p.project_path, p.position_path_len, p.position_path, p.line20_len, p.line20);
    int32_t flag = 0;
    Closan(kWorkUnit, flag);
    run_files.form = form_sheet_file_name(p);
    if (run_files.form.empty())
        refuse(0, "KALON2: Die Übergabedatei arbi ist beschädigt: der dritte Dateiname \"" +
                      dos_to_utf8(p.names14[2].trimmed()) +
                      "\" ist kein Datendateiname der Position, oder der Name des Formblattdatensatzes im Ordner "
                      "der Übergabe wäre länger als 70 Zeichen.");
    const std::string listing_name(p.names14[0].view().substr(0, 11));
    run_files.listing = full_name(kPlanPathIndex, listing_name);
    // A run that the file layer ends before the files replace the old ones
    // (a drawing file that cannot be opened) takes its files with it.
    static const bool at_exit = std::atexit([] { run_files.discard(); }) == 0;
    (void)at_exit;

    // 3: the work file of this position only: the old one goes first, so a
    // failed fetch can never leave another position's data behind.
    remove_old_work_file();
    int32_t status = 0;
    Ldatena(status);

    // 4-6: the version test.
    flag = open_quiet;
    Openan(kWorkUnit, flag, 4, kWorkfileName, open_old, form_unformatted, access_sequential, 0, kWorkfilePathIndex,
           0);
    // A missing work file leaves the unit closed: Kaloar finds no record.
    int32_t answer = kKaloarGoOn;
    Kaloar(answer, kWorkUnit);
    Closan(kWorkUnit, flag);
    if (answer == kKaloarTooOld) {
        Endmsk();
        release_taken_lock();
        Chai30("KALON0");
    }
    if (answer != kKaloarGoOn) refuse(kMsgKalon2Unreadable, {});

    // 7-8: the print unit and the output-file counter.
    int32_t list_unit = unit_list;
    Zeilzn(12, 1, list_unit, 1, " ");
    Zeilzn(5, -1, list_unit, 1, " ");
    p.ints[0] = 0;

    // 9-10: the listing and the progress window.
    open_beside(list_unit, run_files.listing, "Die Liste " + listing_name);
    run_files.listing_unit = list_unit;
    run_files.listing_open = true;
    Berwin(Text<25>(utf8_to_dos("    Berechnung läuft     ")), Text<25>(utf8_to_dos("   Formatierung läuft    ")));
    int32_t mode = 3;
    Lmgpma(1, 5, mode);

    // 11: load, then the balance of the loaded data, so that the listing's
    // rows and its stored sums agree; then the input listing.
    kalon2_load(status);
    if (status != 0) refuse(kMsgKalon2Unreadable, {});
    kaloi_write(0, status);
    if (status != 0) refuse_write("Die Liste " + listing_name, status);

    // 12-13: the form-sheet data file.
    open_beside(kFormUnit, run_files.form, "Der Formblattdatensatz");
    run_files.form_open = true;
    if ((status = write_form_sheet_head(kFormUnit)) != 0) refuse_write("Der Formblattdatensatz", status);

    // 14: the results.
    Kaloa(list_unit, status, kFormUnit);
    // The status is the first write that failed, on either file.
    if (status != 0) refuse_write("Die Ergebnisliste oder der Formblattdatensatz", status);
    run_files.form_open = false;
    if (const int32_t st = close_unit(kFormUnit); st != 0) refuse_write("Der Formblattdatensatz", st);
    mode = 2;
    Lmgpma(1, 5, mode);
    run_files.listing_open = false;
    if (const int32_t st = close_unit(list_unit); st != 0) refuse_write("Die Liste " + listing_name, st);
    check_handover_writable();
    const PlanTitles titles = open_plan_record();
    for (const std::string* f : {&run_files.form, &run_files.listing}) {
        if (const int e = fsys::rename(beside(*f), *f); e != 0)
            refuse(0, "KALON2: " + dos_to_utf8(*f) + " kann nicht ersetzt werden (" + std::strerror(e) +
                          "). Die Position wird nicht als berechnet markiert.");
    }
    run_files = RunFiles{};

    // 15: the plan record.
    int32_t output_mode = 0;
    Zeilzn(6, -1, output_mode, 1, " ");
    mark_calculated(titles);

    // 16: the hand-back (releases the lock).
    p.position_path = Text<80>("STAPEL.EXE");
    p.position_path_len = 10;
    if (const int32_t st = Plsir(kWorkUnit, p.name, p.number, 1, p.file_flags, p.ints, p.reals, p.title1, p.title2,
                                 p.text34, p.file1_name, p.type, p.version, p.program_title, p.names14, p.type_index,
                                 kPlanPathIndex, p.project_path_len, p.project_path, p.position_path_len,
                                 p.position_path, p.line20);
        st != 0)
        // Listing, ".300" file and mark are in place by now; only the hand-back
        // is missing.
        refuse(0, "KALON2: Die Übergabedatei arbi der Position " + dos_to_utf8(p.name.trimmed()) +
                      " konnte nicht geschrieben werden (Status " + std::to_string(st) +
                      "). Liste und Formblattdatensatz sind geschrieben, die Position ist als berechnet markiert.");
    Closan(kWorkUnit, flag);

    // 17: the chain, after the screen's clean-up so that no window is left
    // waiting.
    Endmsk();
    Chai30(output_mode == 2 ? "STAPEL" : "OUTQ");
}
