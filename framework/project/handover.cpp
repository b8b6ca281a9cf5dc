#include "framework/project/handover.h"

#include <algorithm>
#include <string>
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
    h.chain = [](std::string_view command) { Chai30(command); };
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

int32_t write_ints(int32_t unit, const std::array<int16_t, 15>& ints) {
    std::vector<LayoutItem> items(ints.begin(), ints.end());
    return unit_write(unit, layout_cached("(15I5)"), items);
}

int32_t write_reals(int32_t unit, const std::array<float, 15>& reals) {
    std::vector<LayoutItem> items(reals.begin(), reals.end());
    return unit_write(unit, layout_cached("(15F10.3)"), items);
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

    open_handover(unit);
    int32_t st = 0;
    const auto put = [&](int32_t s) {
        if (st == 0) st = s;
    };
    put(write_fmt(unit, "(A)", p.file_flags.view()));
    put(write_ints(unit, p.ints));
    put(write_reals(unit, p.reals));
    put(write_fmt(unit, "(I5)", p.number));
    put(write_fmt(unit, "(I5)", p.handed_on));
    put(write_fmt(unit, "(A)", p.title1.view()));
    put(write_fmt(unit, "(A)", p.title2.view()));
    put(write_fmt(unit, "(A)", p.text34.view()));
    put(write_fmt(unit, "(A)", p.name.view()));
    put(write_fmt(unit, "(A)", p.file1_name.view()));
    put(write_fmt(unit, "(A)", p.type.view()));
    put(write_fmt(unit, "(I5)", p.type_index));
    put(write_fmt(unit, "(A)", p.version.view()));
    put(write_fmt(unit, "(A)", p.program_title.view()));
    for (const auto& t : p.names14) put(write_fmt(unit, "(A)", t.view()));
    put(write_fmt(unit, "(80A)", std::string_view(project)));
    put(write_fmt(unit, "(80A)", std::string_view(position)));
    put(write_fmt(unit, "(A)", p.line20.view()));
    int32_t flag = 0;
    Closan(unit, flag);

    if (skd_pos.on(plan_locking)) UnLockPosition(p.number, path_entry(2));
    return st;
}

void handover_read(const int32_t& unit, COMPOS& p) {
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
    if (skd_pos.on(plan_locking)) {
        Pfads(2, p.project_path_len, p.project_path);
        Text<50> user;
        get_name(user);
        // Test and take in one step: LockPosition answers nonzero when the
        // lock is held by another user or cannot be taken.
        if (LockPosition(p.number, user.view(), path_entry(2)) != omni_ok) {
            int32_t flag = 0;
            Closan(unit, flag);
            HandoverHooks& h = handover_hooks();
            Message_LockPosition(h.frame);
            if (h.endmsk) h.endmsk();
            if (h.chain) h.chain("STAPEL");
            program_exit(0);
        }
    }
    p.position_path_len = static_cast<int32_t>(position.len_trim());
    p.position_path = position;
    int32_t flag = 0;
    Closan(unit, flag);

    if (p.ints[1] == 1) {
        comdru.param[27] = 1;
        comdru.param[30] = 1;
    }
}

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
}

void Sdatena(int32_t& status) {
    HandoverHooks& h = handover_hooks();
    status = h.copy_data_file ? h.copy_data_file(compos.number, 1, 2) : default_copy(compos.number, 1, 2);
}
