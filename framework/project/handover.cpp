#include "framework/project/handover.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "framework/project/chaining.h"
#include "framework/files/fmtio.h"
#include "framework/files/layout.h"
#include "framework/files/openan.h"
#include "framework/project/pfad.h"
#include "framework/project/plan.h"
#include "framework/project/posfiles.h"
#include "Forwin/winsetup.h"
#include "framework/files/progend.h"
#include "framework/screen/lmknop.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "incl/comdru.h"
#include "incl/skd_pos.h"
#include "platform/omnilib/omnilib.h"
#include "platform/win/codepage.h"
#include "platform/win/dospath.h"

namespace {

constexpr int32_t kSpare = 10;

// Data file to work file and back: Datu of the position store.
int32_t default_copy(int32_t number, int32_t file, int32_t mode) {
    int32_t status = 0;
    Datu(number, file, mode, status);
    return status;
}

HandoverHooks defaults() {
    HandoverHooks h;
    h.endmsk = [] { Endmsk(); };
    // The next program is started; the refused take-over then ends as a
    // failure, also when the start succeeded.
    h.chain = [](std::string_view command) { Chaist(command); };
    h.show_position_name = [](std::string_view text) { Lmtief(25, 27, 43, text); };
    h.copy_data_file = default_copy;
    return h;
}

void open_handover(int32_t unit) {
    int32_t flag = 0;
    Openan(unit, flag, static_cast<int32_t>(kHandoverName.size()), kHandoverName, open_old, form_formatted,
           access_sequential, 0, 4, kSpare);
}

// A hand-over file that cannot be read whole names no position: report it
// like a file that cannot be opened and end the program.
[[noreturn]] void unreadable(int32_t unit, int32_t status) {
    std::string full;
    openan_full_path(4, static_cast<int32_t>(kHandoverName.size()), kHandoverName, full);
    int32_t flag = 0;
    Closan(unit, flag);
    Error_Message_Openan(full, status);
    program_exit(kExitFailure);
}

// The number of characters before the first control character.
std::size_t len_before_control(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && static_cast<unsigned char>(s[n]) >= ' ') ++n;
    return n;
}

// A text line read as a 50-character text, cut before its first control
// character.
std::string cut50(const std::string& line) {
    std::string t = line.substr(0, std::min<std::size_t>(line.size(), 50));
    t.resize(50, ' ');
    t.resize(len_before_control(t));
    return t;
}

// Appends the lines of one formatted write.
template <typename... T>
void add_lines(std::vector<std::string>& out, std::string_view format, const T&... items) {
    const std::array<LayoutItem, sizeof...(T)> list{LayoutItem(items)...};
    for (std::string& line : layout_write(layout_cached(format), list)) out.push_back(std::move(line));
}

template <typename T, std::size_t N>
void add_list(std::vector<std::string>& out, std::string_view format, const std::array<T, N>& values) {
    const std::vector<LayoutItem> items(values.begin(), values.end());
    for (std::string& line : layout_write(layout_cached(format), items)) out.push_back(std::move(line));
}

// Notes the lock this run took; the first one also arranges that a lock
// still held when the process ends is given back.
void note_taken_lock(int32_t number, std::string_view folder) {
    static const bool at_exit = std::atexit([] { release_taken_lock(); }) == 0;
    (void)at_exit;
    posfiles.lock_number = number;
    posfiles.lock_folder = Text<80>(folder);
}

// A take-over that cannot go on: the message, the clean-up, the lock this
// run took given back, and the end as a failure. unit: the open hand-over
// file (closed first), or -1.
[[noreturn]] void refuse_takeover(int32_t unit, const std::string& utf8) {
    if (unit >= 0) {
        int32_t flag = 0;
        Closan(unit, flag);
    }
    Error_Message(utf8_to_dos(utf8));
    HandoverHooks& h = handover_hooks();
    if (h.endmsk) h.endmsk();
    release_taken_lock();
    program_exit(kExitFailure);
}

// With locking on: takes the lock of position `number` in the plan folder of
// path-table entry 2, or ends the program. A position that another user
// holds ends it with the lock message, the clean-up and the chain "STAPEL";
// a project folder that cannot be used, a number outside the plan and a lock
// that cannot be taken are reported as what they are.
void take_lock(int32_t unit, int32_t number) {
    const std::string folder(path_entry(2));
    const std::string shown = dos_to_utf8(folder);
    const std::string position = "Die Position " + std::to_string(number);
    {
        const DosPathResult r = dos_map(folder);
        std::error_code ec;
        if (!r.ok || !fs::is_directory(r.path, ec))
            refuse_takeover(unit, position + " kann nicht übernommen werden: der Projektordner " + shown +
                                      " aus der Übergabedatei ist nicht erreichbar.");
    }
    // No lock for a number that names no position of the plan.
    const int32_t records = plan_file_records();
    if (number < 1 || number > records)
        refuse_takeover(unit, position + " kann nicht übernommen werden: der Plan des Projekts " + shown + " hat " +
                                  (records == 0 ? std::string("keine Positionen") : "nur die Positionen 1 bis " +
                                                                                        std::to_string(records)) +
                                  ".");
    Text<50> user;
    get_name(user);
    // Test and take in one step: LockPosition answers omni_locked_by_other
    // only when another user holds the lock.
    const int32_t st = LockPosition(number, user.view(), folder);
    if (st == omni_ok) {
        note_taken_lock(number, folder);
        return;
    }
    if (st == omni_locked_by_other) {
        int32_t flag = 0;
        Closan(unit, flag);
        HandoverHooks& h = handover_hooks();
        Message_LockPosition(h.frame);
        if (h.endmsk) h.endmsk();
        if (h.chain) h.chain("STAPEL");
        // A take-over that was refused never ends as a success, though the
        // batch program goes on; no lock of a chain stays with it.
        release_taken_lock();
        program_exit(kExitFailure);
    }
    std::string cause;
    if (st == omni_io_error)
        cause = "die Sperrdatei kann im Projektordner " + shown +
                " nicht angelegt werden, er ist schreibgeschützt oder voll";
    else if (st == omni_bad_argument)
        cause = "der Projektordner " + shown + " oder der Benutzername wird für die Sperre nicht angenommen";
    else
        cause = "die Sperre ist nicht zu setzen";
    refuse_takeover(unit, position + " kann nicht gesperrt werden: " + cause + " (Status " + std::to_string(st) +
                              "). Sie wird nicht übernommen.");
}

}  // namespace

HandoverHooks& handover_hooks() {
    static HandoverHooks hooks = defaults();
    return hooks;
}

void reset_handover_hooks() { handover_hooks() = defaults(); }

int32_t handover_write(const int32_t& unit, const COMPOS& p, const int32_t& path_index) {
    std::string project;
    if (path_index >= 1 && path_index <= ALLGPF::kEntries) {
        project = path_entry(path_index);
    } else {
        project = p.project_path.view().substr(0, static_cast<std::size_t>(std::clamp(p.project_path_len, 0, 80)));
    }
    const std::string position =
        std::string(p.position_path.view().substr(0, static_cast<std::size_t>(std::clamp(p.position_path_len, 0, 80))));

    std::vector<std::string> lines;
    add_lines(lines, "(A)", p.file_flags.view());
    add_list(lines, "(15I5)", p.ints);
    add_list(lines, "(15F10.3)", p.reals);
    add_lines(lines, "(I5)", p.number);
    add_lines(lines, "(I5)", p.handed_on);
    add_lines(lines, "(A)", p.title1.view());
    add_lines(lines, "(A)", p.title2.view());
    add_lines(lines, "(A)", p.text34.view());
    add_lines(lines, "(A)", p.name.view());
    add_lines(lines, "(A)", p.file1_name.view());
    add_lines(lines, "(A)", p.type.view());
    add_lines(lines, "(I5)", p.type_index);
    add_lines(lines, "(A)", p.version.view());
    add_lines(lines, "(A)", p.program_title.view());
    for (const auto& t : p.names14) add_lines(lines, "(A)", t.view());
    add_lines(lines, "(80A)", std::string_view(project));
    add_lines(lines, "(80A)", std::string_view(position));
    add_lines(lines, "(A)", p.line20.view());
    // Written beside the old file and renamed over it: a crash leaves the
    // old hand-over or the new one, never a cut one.
    open_handover(unit);
    const int32_t st = replace_unit_lines(unit, lines);

    if (skd_pos.on(plan_locking)) {
        // A lock file that could not be changed stays noted as this run's,
        // so that the end of the run tries once more.
        const int32_t released = UnLockPosition(p.number, path_entry(2));
        if (p.number == posfiles.lock_number && released != omni_io_error) posfiles.lock_number = 0;
    }
    return st;
}

// Reads the hand-over file into p. take_over: this run takes the position
// over (with locking on, the plan folder entry and the lock; the print
// settings of line 2); otherwise only p changes.
static void read_handover(const int32_t& unit, COMPOS& p, bool take_over) {
    open_handover(unit);
    RecordFile* f = find_unit(unit);
    if (f == nullptr) unreadable(unit, iostat::unit_not_open);
    std::string line;
    // Lines 1 to 19 must be there.
    const auto next = [&] {
        const int32_t st = f->read_line(line);
        if (st != iostat::ok) unreadable(unit, st);
    };
    const auto number = [&](std::string_view fmt, auto&... targets) {
        const int32_t st = fmt_read(fmt, line, targets...);
        if (st != 0) unreadable(unit, iostat::bad_field);
    };

    next();
    p.file_flags = Text<20>(line);
    next();
    Text<5> dropped;
    auto& a = p.ints;
    number("(12I5,A5,2I5)", a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], dropped, a[13],
           a[14]);
    a[12] = 4;
    next();  // the reals are not taken over
    next();
    number("(I5)", p.number);
    next();
    number("(I5)", p.handed_on);
    next();
    {
        const std::string t = cut50(line);
        Text<50> title;
        title(50) = '.';
        title.set_slice(1, t.size(), t);
        p.title1 = title;
    }
    next();
    p.title2 = Text<50>(cut50(line));
    next();
    p.text34 = Text<34>(line);
    next();
    p.name = Text<16>(cut50(line));
    next();
    p.file1_name = Text<14>(line);
    next();
    p.type = Text<5>(line);
    next();
    number("(I5)", p.type_index);
    next();
    p.version = Text<5>(line);
    next();
    p.program_title = Text<50>(cut50(line));
    for (auto& t : p.names14) {
        next();
        t = Text<14>(line);
    }
    next();
    const Text<80> project(line);
    next();
    const Text<80> position(line);
    if (f->read_line(line) == iostat::ok) {
        p.line20 = Text<14>(line);
        p.line20_len = static_cast<int32_t>(p.line20.len_trim());
    }

    p.project_path_len = static_cast<int32_t>(project.len_trim());
    p.project_path = project;
    if (take_over && skd_pos.on(plan_locking)) {
        Pfads(2, p.project_path_len, p.project_path);
        take_lock(unit, p.number);
    }
    p.position_path_len = static_cast<int32_t>(position.len_trim());
    p.position_path = position;
    int32_t flag = 0;
    Closan(unit, flag);

    if (take_over && p.ints[1] == 1) {
        comdru.param[27] = 1;
        comdru.param[30] = 1;
    }
}

void handover_read(const int32_t& unit, COMPOS& p) { read_handover(unit, p, true); }

void handover_read_copy(const int32_t& unit, COMPOS& p) { read_handover(unit, p, false); }

int32_t Plsir(const int32_t& unit, const Text<16>& name, const int32_t& number, const int32_t& handed_on,
              const Text<20>& file_flags, const std::array<int16_t, 15>& ints, const std::array<float, 15>& reals,
              const Text<50>& title1, const Text<50>& title2, const Text<34>& text34, const Text<14>& text14,
              const Text<5>& type, const Text<5>& version, const Text<50>& program_title,
              const std::array<Text<14>, 3>& names14, const int32_t& type_index, const int32_t& path_index,
              const int32_t& project_path_len, const Text<80>& project_path, const int32_t& position_path_len,
              const Text<80>& position_path, const Text<14>& line20) {
    COMPOS p;
    p.name = name;
    p.number = number;
    p.handed_on = handed_on;
    p.file_flags = file_flags;
    p.ints = ints;
    p.reals = reals;
    p.title1 = title1;
    p.title2 = title2;
    p.text34 = text34;
    p.file1_name = text14;
    p.type = type;
    p.version = version;
    p.program_title = program_title;
    p.names14 = names14;
    p.type_index = type_index;
    p.project_path_len = project_path_len;
    p.project_path = project_path;
    p.position_path_len = position_path_len;
    p.position_path = position_path;
    p.line20 = line20;
    return handover_write(unit, p, path_index);
}

void Pllir(const int32_t& unit, Text<16>& name, int32_t& number, int32_t& handed_on, Text<20>& file_flags,
           std::array<int16_t, 15>& ints, std::array<float, 15>& /*reals*/, Text<50>& title1, Text<50>& title2,
           Text<34>& text34, Text<14>& text14, Text<5>& type, Text<5>& version, Text<50>& program_title,
           std::array<Text<14>, 3>& names14, int32_t& type_index, int32_t& project_path_len, Text<80>& project_path,
           int32_t& position_path_len, Text<80>& position_path, int32_t& line20_len, Text<14>& line20) {
    COMPOS p;
    p.line20 = line20;
    p.line20_len = line20_len;
    handover_read(unit, p);
    name = p.name;
    number = p.number;
    handed_on = p.handed_on;
    file_flags = p.file_flags;
    ints = p.ints;
    title1 = p.title1;
    title2 = p.title2;
    text34 = p.text34;
    text14 = p.file1_name;
    type = p.type;
    version = p.version;
    program_title = p.program_title;
    names14 = p.names14;
    type_index = p.type_index;
    project_path_len = p.project_path_len;
    project_path = p.project_path;
    position_path_len = p.position_path_len;
    position_path = p.position_path;
    line20_len = p.line20_len;
    line20 = p.line20;
}

void Ldatena(int32_t& status) {
    HandoverHooks& h = handover_hooks();
    if (skd_pos.on(plan_locking) && h.show_position_name) h.show_position_name(" " + compos.name.str());
    status = h.copy_data_file ? h.copy_data_file(compos.number, 1, 1) : default_copy(compos.number, 1, 1);
    if (status == 0 || status == datu_missing) return;
    const std::string cause = status == datu_read_only ? std::string("sie ist schreibgeschützt")
                                                       : "Status " + std::to_string(status);
    refuse_takeover(-1, "Die Datendatei " + dos_to_utf8(position_data_file(compos.number, 1)) + " der Position " +
                            dos_to_utf8(compos.name.trimmed()) + " konnte nicht nach arb1 geholt werden (" + cause +
                            "). Die Position wird nicht übernommen.");
}

void release_taken_lock() {
    release_handed_locks();
    if (posfiles.lock_number == 0) return;
    const int32_t number = posfiles.lock_number;
    posfiles.lock_number = 0;
    UnLockPosition(number, posfiles.lock_folder.trimmed());
}

void keep_taken_lock_across_chain() {
    keep_lock_across_chain(posfiles.lock_number, posfiles.lock_folder.trimmed());
}

void Sdatena(int32_t& status) {
    HandoverHooks& h = handover_hooks();
    status = h.copy_data_file ? h.copy_data_file(compos.number, 1, 2) : default_copy(compos.number, 1, 2);
}
