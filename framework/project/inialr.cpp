/*
 * Turns a program header into a running program by filling shared state (commal, comdru, compos,
 * the skd and chain records) step by step; results pass through these globals, not through return
 * values. Inialr drives the helpers above it, and later steps overwrite or depend on what earlier
 * ones left, so their order is part of the logic. The version record settles locking before the
 * menu is adjusted, and the batch state is loaded before the configuration values are laid over
 * it. The program-name readers and text routines that follow serve Inialr and can also be called
 * on their own.
 */
#include "framework/project/inialr.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/files/openan.h"
#include "framework/project/pfad.h"
#include "framework/project/plan.h"
#include "framework/screen/lmstat.h"
#include "framework/files/print.h"
#include "framework/files/progend.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "Forwin/winsetup.h"
#include "incl/chain_state.h"
#include "incl/comdru.h"
#include "incl/commal.h"
#include "incl/compos.h"
#include "incl/skd_mqw.h"
#include "incl/skd_pos.h"
#include "platform/omnilib/omnilib.h"
#include "platform/win/codepage.h"
#include "platform/win/fsys.h"
#include "platform/win/profile.h"

// Filled by batch_state through Lstapcom; with start mode 1 that step is skipped and the record
// keeps its initial values.
BatchControl startup_batch;

namespace {

constexpr std::string_view kSkeldrzIni = "skeldrz.ini";
constexpr std::string_view kOffice = "Bueroname";
constexpr std::size_t kProfileBuffer = 80;
constexpr int32_t kFooterWidth = 76;
constexpr int32_t kSpare = 10;
constexpr int32_t kVersionPath = 1;
constexpr int32_t kBatchPath = 1;
constexpr int32_t kPlanPath = 2;
constexpr int32_t kProgramNamePath = 4;
constexpr std::array<int32_t, 3> kLockMenuItems{109, 110, 111};

// Starts at 0, so plnakt_status returns 0 until Plnakt has run once.
int32_t plnakt_state = 0;

// Cuts a signed length to 0..size. The test for n <= 0 must come before the cast: -1 would become
// a huge unsigned number and min would then choose the full size. For size 50, n = -1 gives 0 and
// n = 60 gives 50.
std::size_t clamp_n(int32_t n, std::size_t size) {
    return n <= 0 ? 0 : std::min(static_cast<std::size_t>(n), size);
}

std::string skeldrz(std::string_view key, std::string_view deflt) {
    return profile_get_string(config_file_path(kSkeldrzIni), kOffice, key, deflt, kProfileBuffer);
}

// The display conversion: from the DOS code page to the window character
// set, except with a Terminal font (third character of font slot 1 "T"),
// which shows the DOS code page itself.
std::string to_display(std::string_view dos) {
    if (skd_mqw.font[0](3) == 'T') return std::string(dos);
    return dos_to_ansi(dos);
}

// Step 8: the version record.
void version_record(Text<5>& version, Text<10>& date) {
    constexpr int32_t unit = 1;
    int32_t flag = 0;
    Openan(unit, flag, static_cast<int32_t>(kVersionFile.size()), kVersionFile, open_old, form_unformatted,
           access_direct, kVersionRecordLen, kVersionPath, kSpare);
    RecordFile* f = find_unit(unit);
    // f is dereferenced further down, so this call must not return.
    if (f == nullptr) openan_fail_transfer(unit, kVersionPath, kVersionFile, iostat::unit_not_open);
    // Uses the program number in commal, which Inialr has to set before this call.
    const int32_t recno = program_record(commal.program_number);
    if (recno < 1) openan_fail_transfer(unit, kVersionPath, kVersionFile, iostat::bad_record_number);
    if (!version.blank()) {
        RecordBuilder rec;
        // 5 + 10 characters fill the 15-byte record exactly.
        rec.put_text(version.view(), 5).put_text(date.view(), 10);
        if (const int32_t io = f->write_record(recno, rec.view()); io != iostat::ok)
            openan_fail_transfer(unit, kVersionPath, kVersionFile, io);
    } else {
        std::vector<uint8_t> rec;
        if (const int32_t io = f->read_record(recno, rec); io != iostat::ok)
            openan_fail_transfer(unit, kVersionPath, kVersionFile, io);
        // The cursor moves on with each get_text, so the version has to be fetched before the
        // date. Both arguments are assigned only after both fetches succeed.
        RecordCursor cur(rec);
        std::string v, d;
        if (const int32_t io = cur.get_text(v, 5); io != iostat::ok) openan_fail_transfer(unit, kVersionPath, kVersionFile, io);
        if (const int32_t io = cur.get_text(d, 10); io != iostat::ok) openan_fail_transfer(unit, kVersionPath, kVersionFile, io);
        version = Text<5>(v);
        date = Text<10>(d);
        // Only a program that takes its version from the record gets locking; one that writes its
        // own version leaves the flag at 0.
        skd_pos.set(plan_locking, 1);
    }
    Closan(unit, flag);
}

// Step 10: the batch state.
void batch_state(int32_t start_mode) {
    // Must run after Inialr has cleared the batch flags, since it only sets them and never resets
    // them. It also needs commal.unit, from which the list unit is taken.
    constexpr int32_t unit = 1;
    int32_t flag = 0;
    Openan(unit, flag, 7, "stapcom", open_old, form_formatted, access_sequential, 0, kBatchPath, kSpare);
    BatchControl& b = startup_batch;
    Lstapcom(b, unit);
    comdru.batch_print_mode = b.print_mode;
    // The batch parameters go one slot higher: b.param[0] lands in comdru.param[1]. Slot 0 keeps
    // the print setting from the program header.
    for (int32_t i = 1; i <= BatchControl::kParams; ++i)
        comdru.param[static_cast<std::size_t>(i)] = b.param[static_cast<std::size_t>(i - 1)];
    // Starts at 1 because integer 0 is not copied here; it is an argument of Lsteun below.
    for (std::size_t i = 1; i < BatchControl::kIntegers; ++i) comdru.batch_value[i] = b.integer[i];
    compos.batch_mode = b.batch_mode;
    compos.number = b.position_number;
    compos.name = b.position_name;
    compos.title1 = b.title1;
    compos.title2 = b.title2;
    if (b.batch_mode == 5) {
        skd_mqw.batch_flag1 = 1;
        chain_state.batch_flag5 = 1;
    }
    if (b.batch_mode == 1) skd_mqw.batch_flag2 = 1;
    // With start mode 2 the position number, name and titles stay as "stapcom" gave them.
    if (start_mode == 2) return;

    Openan(unit, flag, 7, "steuern", open_old, form_formatted, access_sequential, 0, kPlanPath, kSpare);
    // Line 1 names the list unit the manager used; the program-wide unit
    // numbers stay as set for the whole run.
    commal.control_list_unit = commal.unit[7];
    Lsteun(commal.control_list_unit, commal.control_value2, comdru.single_value[0], b.integer[0],
           commal.control_value5, unit);
    Closan(unit, flag);
    int32_t status = 0;
    Lposnr(unit, status, compos.number, compos.name, compos.title1, compos.title2, compos.type);
    // The number from "stapcom" does not survive this path: it is zeroed after Lposnr has had it
    // as an argument.
    compos.number = 0;
    Closan(unit, flag);
}

// Step 17: the print parameters from the configuration values.
void print_parameters() {
    int32_t status = 0;
    Lbconf(status, 1, kSpare);
    auto value = [](int32_t i) {
        int32_t v = 0;
        Bcget(i, v);
        return v;
    };
    auto& p = comdru.param;
    // Replaces the start value of 24 rows.
    comdru.page_rows = value(10);
    struct Copy {
        int32_t value;
        std::size_t slot;
    };
    // Each pair is a configuration value number and the parameter slot it goes to: {13, 2} puts
    // value 13 into p[2].
    static constexpr std::array<Copy, 11> kCopies{{{11, 11}, {13, 2}, {14, 1}, {15, 10}, {16, 6}, {59, 13},
                                                   {60, 14}, {67, 21}, {68, 23}, {72, 25}, {73, 24}}};
    for (const Copy& c : kCopies) p[c.slot] = value(c.value);
    comdru.single_value[0] = value(70);
    comdru.single_value[1] = value(71);
    // The default has to come before the comparison in the next line. With p[21] = 0 and p[23] =
    // 5, p[21] becomes 7, and 7 >= 5 then sets p[23] to 77; compared first, 0 >= 5 would fail and
    // leave 7 above 5.
    if (p[21] <= 1) p[21] = 7;
    if (p[21] >= p[23]) p[23] = 77;
    p[22] = 1;
    // Takes slots 16 to 19, which no copy above fills, so the list receives what they held before
    // this function.
    for (std::size_t i = 0; i < 4; ++i) comdru.print_list[i] = p[16 + i];
}

// Step 18: a footer line, centred in 76 columns (a text longer than 76
// characters starts in column 1).
Text<80> footer_line(std::string_view key, std::string_view deflt) {
    // to_display expects DOS text, so the profile text is first converted to the DOS code page.
    // With a Terminal font it stays that way; otherwise it is converted back.
    const std::string text = to_display(ansi_to_dos(skeldrz(key, deflt)));
    const int32_t n = static_cast<int32_t>(text.size());
    // A text of 29 characters starts in column (76 - 29) / 2 + 1 = 24. For 80 characters the
    // formula gives -1, which max raises to 1.
    const int32_t col = std::max(1, (kFooterWidth - n) / 2 + 1);
    Text<80> line;
    line.set_slice(static_cast<std::size_t>(col), 80, text);
    return line;
}

}  // namespace

int32_t program_record(const Text<5>& program_number) {
    int32_t v = 0;
    for (std::size_t col = 3; col <= 5; ++col) {
        const char c = program_number(col);
        // A blank or letter in any of the three columns gives 0 at once, so a partly numeric
        // number never yields a record.
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    // Record numbers start at 1: "Q.065" gives 1, while "Q.064" gives 0, the value callers treat
    // as no record.
    return v > 64 ? v - 64 : 0;
}

void Inialr(const ProgramHeader& h) {
    // 1. The plan programs.
    skd_pos.set(plan_q_program, h.program_number == "Q.526" || h.program_number == "Q.731" ? 1 : 0);
    // 2. Batch progress.
    batch_progress.reset();
    // 3. Program-wide values.
    commal.program_number = h.program_number;
    commal.title = h.title;
    // The print title keeps the header's text; the long name in step 12 replaces commal.title
    // only.
    comdru.print_title = h.title;
    commal.version = h.version;
    comdru.print_version = h.version;
    commal.date = h.date;
    commal.program_types = h.program_types;
    commal.start_mode = h.start_mode;
    commal.long_name_flag = h.long_name_flag;
    commal.unit = program_units;
    for (int32_t i = 1; i <= COMMAL::kPathIndexes; ++i) commal.path_index[static_cast<std::size_t>(i - 1)] = i;
    // 4. Print-unit start values.
    comdru.setting_a = h.print_a;
    comdru.default_list_unit = h.list_unit;
    comdru.list_unit = h.list_unit;
    comdru.setting_b = h.print_b;
    comdru.setting_c = h.print_c;
    comdru.param.fill(0);
    comdru.param[0] = h.print_d;
    comdru.single_value = {1, 1};
    comdru.mode12_counter = 1;
    comdru.mode12_flag = 0;
    comdru.page_rows = 24;
    comdru.counter1 = comdru.counter2 = comdru.counter3 = comdru.counter4 = 0;
    // 5. The project; a missing one ends the program there.
    int32_t status = 0;
    // Keeps the length within the 7 characters of the action word, whatever the header says.
    const int32_t action_len = static_cast<int32_t>(clamp_n(h.action_length, h.action_word.size()));
    Pfadx(1, status, action_len, h.action_word.view());
    // Temp files that killed writers left in the work and plan folders.
    fsys::sweep_temp_files(".");
    fsys::sweep_temp_files(path_entry(kPlanPath));
    // 6. Locking off until the version record says otherwise.
    skd_pos.set(plan_locking, 0);
    // 7. The version letter.
    Text<5> version = h.version;
    Text<10> date = h.date;
    // Works on the local copy before step 8, so a version written to the record has lost its
    // letter too. A version read from the record replaces this copy and keeps its fifth character.
    // Any setting that begins with "NEIN" counts, in capitals only.
    if (skeldrz("PrintVersionsBuchstabe", "NEIN").starts_with("NEIN")) version(5) = ' ';
    // 8. The version record.
    if (h.start_mode != 1 && !h.program_number.blank()) version_record(version, date);
    // 9.
    commal.version = version;
    comdru.print_version = version;
    commal.date = date;
    // These flags are cleared here because batch_state sets them only for batch modes 1 and 5.
    skd_mqw.batch_flag1 = skd_mqw.batch_flag2 = 0;
    chain_state.batch_flag5 = 0;
    chain_state.command_line_flag = 0;
    // 10. Batch state.
    if (h.start_mode != 1) batch_state(h.start_mode);
    // 11. The program table.
    if (h.start_mode != 1) {
        for (std::size_t i = 0; i < COMMAL::kProgramTable; ++i) commal.program_table[i] = h.program_table[i];
    }
    // 12. The long name.
    if (h.long_name_flag > 0) {
        Text<50> long_name;
        Pronsl(commal.unit[3], status, commal.program_number, long_name);
        // If the record cannot be read or its name is blank, the header title stays.
        if (status == 0 && !long_name.blank()) commal.title = Text<50>(long_name.slice(1, 30));
    }
    // 13. The window title: title, "  V" and the version, at most 40
    // characters (41 with the NUL).
    Text<50> title = commal.title;
    const int32_t tlen = Lastnb(50, title);
    // Two blanks, "V" and five version characters fill the 8 places. A blank version leaves "  V",
    // as Lastnb then returns 3.
    Text<8> vtext(std::string("  V") + std::string(commal.version.view()));
    const int32_t vlen = Lastnb(8, vtext);
    std::string wt = to_display(title.slice(1, static_cast<std::size_t>(tlen)));
    wt += vtext.slice(1, static_cast<std::size_t>(vlen));
    // The cut comes off the end, so a long title pushes out the version: after a 38-byte title
    // only the two blanks before "V" remain.
    if (wt.size() > static_cast<std::size_t>(SKD_MQW::kTitleLen)) wt.resize(SKD_MQW::kTitleLen);
    skd_mqw.title = Text<SKD_MQW::kTitleLen>(wt);
    skd_mqw.title_len = static_cast<int32_t>(wt.size());
    // 14. The window; class -1 ends the program.
    iniqwwin(wt, commal.program_number);
    if (skd_mqw.resolution_class == -1) {
        Endmsk();
        program_exit(kExitFailure);
    }
    // 15. The plan table.
    Plnini();
    // 16. The screen.
    Inimsk(0);
    // 17. Print parameters from "BCONF".
    print_parameters();
    // 18. Footer lines.
    comdru.footer[0] = footer_line("Fuss1", kFooterDefault);
    comdru.footer[1] = footer_line("Fuss2", " ");
    comdru.footer[2] = footer_line("Fuss3", " ");
    // 19. Header texts.
    for (auto& t : comdru.header_text) t = Text<50>();
    std::fill_n(comdru.header_flag.begin(), COMDRU::kHeaderTexts, 0);
    // Has to follow the fill, which would clear it again.
    comdru.header_flag[10] = 1;
    // 20. The status line.
    Eas();
    // 21. Without locking the lock commands of the menu are greyed.
    if (!skd_pos.on(plan_locking)) {
        for (const int32_t id : kLockMenuItems) menuit(0, id);
    }
    // 22.
    comdru.counter1 = comdru.counter2 = 0;
}

// Needs the unit to be open already; Pronsl and Prbezl open it and close it around this call.
void Pronl(const int32_t& unit, int32_t& status, const Text<5>& program_number, Text<50>& long_name) {
    const int32_t recno = program_record(program_number);
    if (recno < 1) {
        status = 1;
        return;
    }
    RecordFile* f = find_unit(unit);
    if (f == nullptr) {
        status = iostat::unit_not_open;
        return;
    }
    std::vector<uint8_t> rec;
    status = f->read_record(recno, rec);
    if (status != iostat::ok) return;
    RecordCursor cur(rec);
    std::string file_name, short_name, name;
    // The two 12-character names are fetched only to move the cursor to the long name, which
    // starts at byte 25.
    if ((status = cur.get_text(file_name, 12)) != iostat::ok) return;
    if ((status = cur.get_text(short_name, 12)) != iostat::ok) return;
    if ((status = cur.get_text(name, 30)) != iostat::ok) return;
    // Characters 31 to 50 are left alone, so the caller should pass a blank text if it uses them.
    long_name.set_slice(1, 30, name);
}

void Pronsl(const int32_t& unit, int32_t& status, const Text<5>& program_number, Text<50>& long_name) {
    // A separate flag for opening and closing keeps the status from Pronl intact for the caller.
    // The unit is closed whether or not the record was found.
    int32_t flag = 0;
    Openan(unit, flag, static_cast<int32_t>(kProgramNameFile.size()), kProgramNameFile, open_old,
           form_unformatted, access_direct, kProgramNameRecordLen, kProgramNamePath, kSpare);
    Pronl(unit, status, program_number, long_name);
    Closan(unit, flag);
}

void Prbezl(const int32_t& unit, const Text<5>& program_number, Text<30>& long_name, int32_t& status) {
    long_name = Text<30>();
    // status works both ways: it carries the request for a quiet open into Openan and brings the
    // result back.
    status = open_quiet;
    Openan(unit, status, static_cast<int32_t>(kProgramNameFile.size()), kProgramNameFile, open_old,
           form_unformatted, access_direct, kProgramNameRecordLen, kProgramNamePath, kSpare);
    if (status != 0) return;
    Text<50> name;
    Pronl(unit, status, program_number, name);
    if (status == 0) long_name = Text<30>(name.slice(1, 30));
    // Closing with its own flag keeps a read failure visible in status.
    int32_t flag = 0;
    Closan(unit, flag);
}

int32_t Lastnb(const int32_t& n, std::span<char> text) {
    const std::size_t m = clamp_n(n, text.size());
    std::size_t pos = m;
    while (pos > 0 && (text[pos - 1] == ' ' || text[pos - 1] == '\0')) --pos;
    // Also reached for an empty or all-blank text. Returning 1 instead of 0 lets callers take
    // slice(1, result) without testing for an empty range.
    if (pos <= 1) {
        // The cast matters where char is signed: letters above 127, such as umlauts, would
        // otherwise be negative and be blanked like control characters.
        if (!text.empty() && static_cast<unsigned char>(text[0]) < ' ') text[0] = ' ';
        return 1;
    }
    return static_cast<int32_t>(pos);
}

int32_t Lastnp(const int32_t& n, std::string_view text) {
    std::size_t pos = clamp_n(n, text.size());
    while (pos > 0 && text[pos - 1] == '.') --pos;
    return pos == 0 ? 1 : static_cast<int32_t>(pos);
}

int32_t Lennul(const int32_t& n, std::string_view text) {
    const std::size_t m = clamp_n(n, text.size());
    for (std::size_t i = 0; i < m; ++i) {
        // The zero-based index equals the number of characters before it: "AB", NUL, "C" gives 2.
        if (static_cast<unsigned char>(text[i]) < ' ') return static_cast<int32_t>(i);
    }
    return n < 0 ? 0 : static_cast<int32_t>(m);
}

// The tolerance is absolute, not relative. Neighbouring floats from 1024 upwards are already more
// than 0.0001 apart, so there only identical values match. A NaN matches nothing.
bool Releq(const float& a, const float& b) { return std::fabs(a - b) < 0.0001F; }

int32_t Indchr(const int32_t& n, std::string_view text, const char& c) {
    const std::size_t m = clamp_n(n, text.size());
    // The text is cut to n characters before the search, so a later hit does not count: looking
    // for "." in "A.B" gives 2 with n = 3 and 0 with n = 1.
    const std::size_t pos = text.substr(0, m).find(c);
    return pos == std::string_view::npos ? 0 : static_cast<int32_t>(pos + 1);
}

void Plnakt() { plnakt_state = Plnrld(); }
int32_t plnakt_status() { return plnakt_state; }
