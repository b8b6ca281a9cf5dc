#include "programs/staybar1/projtest.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Forwin/winsetup.h"
#include "framework/files/openan.h"
#include "framework/files/pathtab.h"
#include "framework/files/progend.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "framework/project/chaining.h"
#include "framework/project/handover.h"
#include "framework/project/pfad.h"
#include "framework/project/plan.h"
#include "incl/compos.h"
#include "incl/projtest.h"
#include "platform/omnilib/omnilib.h"
#include "platform/qwin/shell.h"
#include "platform/trandat/trandat.h"
#include "platform/win/codepage.h"
#include "platform/win/fsys.h"
#include "platform/win/winlib.h"

namespace {

constexpr std::string_view kArbLw = "Arb_LW";
constexpr std::string_view kHandover = "ARBI";
constexpr std::string_view kLibrary = "Trnsres.deu";
constexpr std::size_t kNameLength = 17;
constexpr std::size_t kPath = PROJTEST::kPathLength;
constexpr int32_t kPlanUnit = 55;
constexpr int32_t kPlanSize = 200;  // positions of a plan: the rounds of one test
constexpr std::size_t kMaxCallerPath = 80;
constexpr std::size_t kMaxSmallFile = 64 * 1024;
// The load files of the sources a chain ran for their missing reactions,
// each followed by "|"; carried with the chain's programs in the
// environment.
constexpr const char* kChainSources = "SKD_CHAIN_SOURCES";

using Path = std::array<char, kPath + 1>;

std::string c_str(std::span<const char> s) {
    std::string t(s.data(), std::find(s.begin(), s.end(), '\0') - s.begin());
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return std::string(s);
}

// Name and program code of a position file, as Trandat gives them.
struct Named {
    std::string name;  // DOS code page, at most 17 characters
    std::string code;
};
Named position_of(std::string_view file) {
    std::array<char, kNameLength + 1> name{};
    std::array<char, 8> code{};
    int32_t number = 0, ext = 0;
    Get_Position_Name(file, name, code, number, ext);
    return {c_str(name), c_str(code)};
}

// The plan folder followed by the name of data file n of position p.
std::string data_file(int32_t position, int32_t n) {
    int32_t len = 0;
    Text<80> folder;
    Pfadl(2, len, folder);
    Text<14> name;
    Posnsr(position, n, name);
    return std::string(folder.view().substr(0, static_cast<std::size_t>(std::clamp(len, 0, 80)))) + trimmed(name.view());
}

std::string own_bind_file() { return data_file(compos.number, 16); }

// The folder of a path up to and with its last backslash.
std::string folder_of(std::string_view path) {
    const std::size_t bs = path.rfind('\\');
    return std::string(bs == std::string_view::npos ? std::string_view() : path.substr(0, bs + 1));
}

// The same file in the folder of the position path, with another number.
std::string sibling(std::string_view position_path, int32_t n) {
    const std::string folder = folder_of(position_path);
    std::string base(position_path.substr(folder.size(), 7));
    const std::string digits = std::to_string(1000 + std::clamp(n, 0, 999));
    return folder + base + "." + digits.substr(1);
}

// Writes the lines (CR LF) beside the file and renames them over it.
bool write_lines(std::string_view dos, std::initializer_list<std::string_view> lines) {
    std::string bytes;
    for (std::string_view l : lines) {
        bytes += l;
        bytes += "\r\n";
    }
    fsys::Replacement r;
    return r.begin(dos, 0666) == 0 && r.write(bytes) == 0 && r.commit() == 0;
}

// The lines of a small text file; nothing when it cannot be read.
std::optional<std::vector<std::string>> read_lines(std::string_view dos) {
    fsys::Fd fd;
    if (fsys::open(dos, O_RDONLY, 0, fd) != 0) return std::nullopt;
    std::string bytes;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
        if (bytes.size() > kMaxSmallFile) return std::nullopt;
    }
    return projtest_lines(bytes);
}

// The 17-character name, blank-padded.
std::string name17(std::string_view n) {
    std::string t(n.substr(0, std::min(n.size(), kNameLength)));
    t.resize(kNameLength, ' ');
    return t;
}

// Removes "Arb_LW" when it names this position: the chain it began ends
// in this run.
void drop_own_arb_lw(const std::string& own) {
    if (!fsys::exists(kArbLw)) return;
    const auto lines = read_lines(kArbLw);
    const Named self = position_of(own);
    if (lines && !lines->empty() && name17((*lines)[0]) == name17(self.name)) fsys::unlink(kArbLw);
}

// The end of a failed test: the undoing of what this run began (the chain
// file it wrote, or the one an earlier run of this position began the
// chain with, its position lock), the clean-up, the manager's signal and a
// non-zero end.
[[noreturn]] void end_failed(bool signal = true) {
    if (projtest_area.wrote_arb_lw) {
        fsys::unlink(kArbLw);
        projtest_area.wrote_arb_lw = false;
    } else {
        drop_own_arb_lw(own_bind_file());
    }
    release_taken_lock();
    Endmsk();
    if (signal) Set_RZMan_Event();
    program_exit(kExitFailure);
}

// A failure end with its message.
[[noreturn]] void fail(std::string_view text, int32_t status, bool signal = true) {
    Projmsg(1, text, static_cast<int32_t>(text.size()), status, "", "", 0, 0);
    end_failed(signal);
}

// Makes the project of a position path current: drive letter in column 1,
// project number from column 13; false when either is not usable.
bool switch_project(std::string_view path) {
    const int32_t n = projtest_project_number(path);
    if (n == 0) return false;
    const char drive = path[0];
    Text<39> name;
    prjnamw(drive, n, name);
    return prjsetz(drive, name.view(), n) != 0;
}

// The three digits of a program code "X.nnn"; -1 otherwise.
int32_t program_digits(std::string_view code) {
    if (code.size() < 5) return -1;
    int32_t n = 0;
    for (std::size_t k = 2; k < 5; ++k) {
        if (code[k] < '0' || code[k] > '9') return -1;
        n = n * 10 + (code[k] - '0');
    }
    return n;
}

// True when this chain ran the source for its missing reactions before: it
// came back without them, so it failed, and running it again would run the
// two positions in turn for ever.
bool chain_ran_for(std::string_view source) {
    const char* env = std::getenv(kChainSources);
    std::string_view rest = env != nullptr ? env : "";
    while (!rest.empty()) {
        const std::size_t bar = rest.find('|');
        if (Projcmp(rest.substr(0, bar), source) == 0) return true;
        rest.remove_prefix(bar == std::string_view::npos ? rest.size() : bar + 1);
    }
    return false;
}

void note_chain_runs_for(std::string_view source) {
    const char* env = std::getenv(kChainSources);
    const std::string list = std::string(env != nullptr ? env : "") + std::string(source) + "|";
    ::setenv(kChainSources, list.c_str(), 1);
}

// Reports a library status in the text of a failure and ends.
void check(int16_t status, std::string_view text) {
    if (status != 0) fail(text, status);
}

// Takes the reactions of the source file into the bindings of the
// dependent position that refer to it.
void refresh(const std::string& dependent, const std::string& source) {
    PROJTEST& t = projtest_area;
    int32_t count = 0;
    check(InitBindData(dependent, 1, count), "Error \"2\"");
    check(LoadBindSerializeData(1), "Error \"2\"");
    if (count < 0 || count > trandat_max_bindings) fail("Error \"1-1\"", -1);
    try {
        t.records.assign(static_cast<std::size_t>(count), BindRecord{});
    } catch (const std::bad_alloc&) {
        fail("Error \"1-1\"", -1);
    }
    try {
        t.paths.assign(static_cast<std::size_t>(count), std::string());
    } catch (const std::bad_alloc&) {
        fail("Error \"1-2\"", -1);
    }
    for (int32_t i = 0; i < count; ++i) {
        check(GetIBindStructData(i, t.records[static_cast<std::size_t>(i)]), "Error \"3\"");
        Path p{};
        const int16_t s = GetIPathName(i, p);
        if (s < 0) fail("Error \"4\"", s);
        t.paths[static_cast<std::size_t>(i)] = c_str(p);
    }
    if (LoadBindFree() != 0) Projmsg(1, "Error \"9-1\"", 11, -1, "", "", 0, 0);
    for (std::size_t i = 0; i < t.records.size(); ++i) {
        BindRecord& r = t.records[i];
        if (r.reference <= 0) continue;
        Path f{};
        if (Get_Position_File(t.paths[i], f) <= 0) continue;
        const std::string load_file = c_str(f) + ".017";
        if (Projcmp(load_file, source) != 0) continue;
        LoadData h;
        check(LoadSerializeData(1, load_file, h), "Error \"5\"");
        double value = 0.0;
        const int16_t s = LoadGetReactionValue(r.src_support, r.src_load_case, r.src_reaction, value, h);
        LoadFreeData(h);
        check(s, "Error \"6\"");
        r.fixed_value = value;
    }
    check(InitBindData(dependent, 0, count), "Error \"8-1\"");
    for (int32_t i = 0; i < count; ++i) {
        check(SetIPathName(i, t.paths[static_cast<std::size_t>(i)]), "Error \"7\"");
        check(SetIBindStructData(i, t.records[static_cast<std::size_t>(i)]), "Error \"8\"");
    }
    check(LoadBindSerializeData(0), "Error \"8-1\"");
    if (LoadBindFree() != 0) Projmsg(1, "Error \"9-2\"", 11, -1, "", "", 0, 0);
    t.records.clear();
    t.paths.clear();
}

// The status text of a library status, or "" for none.
std::string_view status_text(int32_t status) {
    switch (status) {
    case -15: return "Project or disk cannot be open!";
    case -4: return "File cannot be open!";
    case -3: return "Old version of file!";
    case -2: return "Index is out of range!";
    case -1: return "No enough available memory or disk space!";
    default: return "";
    }
}

// The language library, with the warning when it is missing.
LibraryHandle open_library() {
    const LibraryHandle h = LoadLibraryA(kLibrary);
    if (h == 0) {
        shell().message_box("Warning", "Dynamic link library \"Trnsres.deu\" was not found !", BoxKind::ok,
                            BoxIcon::warning);
    }
    return h;
}

// String id of the library, with the warning when it is missing.
std::optional<std::string> library_string(LibraryHandle h, uint32_t id) {
    if (h == 0) return std::nullopt;
    std::array<char, kLibraryStringMax + 1> b{};
    if (LoadStringA(h, id, b) <= 0) {
        shell().message_box("Warning", "String was not found !", BoxKind::ok, BoxIcon::warning);
        return std::nullopt;
    }
    return std::string(b.data());
}

}  // namespace

std::vector<std::string> projtest_lines(std::string_view bytes) {
    std::vector<std::string> out;
    while (!bytes.empty()) {
        const std::size_t nl = bytes.find('\n');
        std::string_view l = bytes.substr(0, nl);
        bytes.remove_prefix(nl == std::string_view::npos ? bytes.size() : nl + 1);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        out.push_back(trimmed(l));
    }
    return out;
}

int32_t projtest_project_number(std::string_view path) {
    constexpr std::size_t kColumn = 13;
    if (path.size() < kColumn) return 0;
    std::string_view digits = path.substr(kColumn - 1);
    digits = digits.substr(0, digits.find('\\'));
    if (digits.empty() || digits.size() > 4) return 0;
    int32_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 80 ? n : 0;
}

int32_t projtest_plan_number(std::string_view path) {
    const std::string_view base = path.substr(folder_of(path).size());
    if (base.size() < 7) return 0;
    const auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (low(base[0]) != 'd' || low(base[1]) != 'a' || low(base[2]) != 't') return 0;
    int32_t n = 0;
    for (std::size_t k = 3; k < 7; ++k) {
        if (base[k] < '0' || base[k] > '9') return 0;
        n = n * 10 + (base[k] - '0');
    }
    return n >= 1 && n <= kPlanSize ? n : 0;
}

int32_t Projcmp(std::string_view path1, std::string_view path2) {
    const auto cut = [](std::string_view p) {
        p = p.substr(0, std::min(p.size(), kPath));
        return p.substr(0, std::min(p.size(), p.find('\0')));
    };
    path1 = cut(path1);
    path2 = cut(path2);
    const std::size_t b1 = path1.rfind('\\');
    const std::size_t b2 = path2.rfind('\\');
    if (b1 != b2) return 1;
    const std::size_t end = (b1 == std::string_view::npos ? 0 : b1 + 1) + 11;
    const auto at = [](std::string_view p, std::size_t k) {
        const char c = k < p.size() ? p[k] : ' ';
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    };
    for (std::size_t k = 0; k < end; ++k) {
        if (at(path1, k) != at(path2, k)) return 1;
    }
    return 0;
}

void Projmsg(const int32_t& mode, std::string_view text, const int32_t& text_length, const int32_t& status,
             std::string_view name1, std::string_view name2, const int32_t& length1, const int32_t& length2) {
    const auto part = [](std::string_view s, int32_t n) {
        return s.substr(0, std::min(s.size(), static_cast<std::size_t>(std::max(n, 0))));
    };
    if (status == 0 && mode == 1) return;
    const LibraryHandle lib = open_library();
    std::string body(part(text, text_length));
    if (mode == 2) {
        const uint32_t id = status == -12 ? 1122 : status == -10 ? 1121 : 1120;
        // The names once from the DOS code page, then put in as text.
        const std::string first = dos_to_utf8(trimmed(part(name1, length1)));
        const std::string second = dos_to_utf8(trimmed(part(name2, length2)));
        if (const auto s = library_string(lib, id)) {
            const std::vector<std::string> names =
                id == 1120 ? std::vector<std::string>{second} : std::vector<std::string>{second, first};
            body = replace_placeholders(*s, names);
        } else {
            // Without the text the box still names both positions.
            body = "Prüfung der Lastübernahme, Status " + std::to_string(status) + ": " + second +
                   (first.empty() ? "" : " / " + first);
        }
    }
    if (lib != 0) FreeLibrary(lib);
    const std::string_view st = status_text(status);
    if (!st.empty()) body += "\n" + std::string(st);
    if (mode == 2) shell().message_box("Warnung", body, BoxKind::ok, BoxIcon::warning);
    else shell().message_box("Error by Test of Loadtransfer", body, BoxKind::ok, BoxIcon::error);
}

int32_t Projstr() {
    const LibraryHandle lib = open_library();
    std::optional<std::string> question = library_string(lib, 1201);
    std::optional<std::string> title = question ? library_string(lib, 1200) : std::nullopt;
    if (lib != 0) FreeLibrary(lib);
    // Without the library's texts the user is still asked.
    const std::string q = question.value_or("Gebundene Positionen jetzt berechnen?");
    const std::string t = title.value_or("Lastübernahme");
    return shell().message_box(t, q, BoxKind::yes_no, BoxIcon::question) == box_yes ? 1 : 0;
}

ProjtestHooks& projtest_hooks() {
    static ProjtestHooks h;
    return h;
}

void Projkern(std::string_view target, std::string_view other, const Text<30>& program_name) {
    const std::string target_file = trimmed(target);
    const Named first = position_of(other);
    const Named second = position_of(target_file);

    if (!fsys::exists(kArbLw)) {
        if (Projstr() != 1) {
            // "No": nothing was begun; the position is given back.
            release_taken_lock();
            Endmsk();
            Set_RZMan_Event();
            program_exit(0);
        }
        const Named self = position_of(own_bind_file());
        if (!write_lines(kArbLw, {name17(self.name)})) fail("Error \"11b\"", -4);
        projtest_area.wrote_arb_lw = true;
    }

    if (second.code.starts_with("C")) {
        std::array<char, 51> pname{};
        std::array<char, 260> ppath{};
        int32_t flag = 0;
        if (Get_Program_Name(second.code, pname, ppath, flag) == 0) fail("Error \"17\"", -4);
        std::array<char, 39> project{};
        Get_Project_Name(target_file, project);
        // The position's address is one argument, whatever its names hold.
        const std::string address =
            target_file.substr(0, 2) + "|" + c_str(project) + "|" + trimmed(second.name);
        if (address.find('"') != std::string::npos) fail("Error \"18\"", -4);
        const std::string command = c_str(ppath) + " /n /c \"" + address + "\"";
        if (Run_Ostrana_Rechenkern(command) != 0) fail("Error \"18\"", -4);
        return;
    }

    const int32_t plan = projtest_plan_number(target_file);
    if (plan == 0) fail("Error \"15\"", -4);
    // A target that already waits for a position of this chain: the chain
    // would run in a ring.
    if (fsys::exists(sibling(target_file, 31))) {
        Projmsg(2, " ", 1, -12, first.name, second.name, static_cast<int32_t>(first.name.size()),
                static_cast<int32_t>(second.name.size()));
        end_failed();
    }
    if (CopyFileA(kHandover, sibling(target_file, 30), 0) == 0) fail("Error \"12\"", -4);
    const std::string caller = data_file(compos.number, 1);
    const std::string program = trimmed(program_name.view());
    if (caller.size() > kMaxCallerPath || program.size() > 30) fail("Error \"13\"", -4);
    if (!write_lines(sibling(target_file, 31), {caller, program})) fail("Error \"13\"", -4);
    if (!switch_project(target_file)) fail("Error \"14\"", -15);

    const std::string folder = folder_of(target_file);
    const std::string plan_file = folder + "plann";
    if (plan_file.size() > static_cast<std::size_t>(open_max_path)) fail("Error \"15\"", -4);
    int32_t flag = open_quiet;
    Openan(kPlanUnit, flag, static_cast<int32_t>(plan_file.size()), plan_file, open_old, form_unformatted,
           access_direct, 400, 0, 0);
    if (flag != 0) fail("Error \"15\"", -4);
    const ProjtestHooks& hooks = projtest_hooks();
    const int32_t read = hooks.read_position ? hooks.read_position(plan, kPlanUnit) : -1;
    Closan(kPlanUnit, flag);
    if (read != 0) fail("Error \"15\"", -4);
    compos.number = plan;
    // The names in the order of every take-over: the listing (003) first,
    // which the target's run opens as its listing, then 002 and the stem of
    // the data file 001, which must never be listed over.
    Text<14> f1, f2, f3;
    Posnsr(plan, 1, f1);
    Posnsr(plan, 2, f2);
    Posnsr(plan, 3, f3);
    compos.names14 = {f3, f2, Text<14>(f1.view().substr(0, 8))};
    compos.file1_name = f1;

    const int32_t program_no = program_digits(second.code);
    if (program_no < 65) fail("Error \"17\"", -4);
    flag = open_quiet;
    Openan(unit_step_files, flag, 5, "versv", open_old, form_unformatted, access_direct, 15, 1, 0);
    if (flag != 0) fail("Error \"16\"", -4, false);
    if (RecordFile* f = find_unit(unit_step_files)) {
        std::vector<uint8_t> rec;
        if (f->read_record(program_no - 64, rec) == iostat::ok && rec.size() >= 5) {
            compos.version = Text<5>(std::string_view(reinterpret_cast<const char*>(rec.data()), 5));
        }
    }
    Closan(unit_step_files, flag);

    const std::string code = "Q." + second.code.substr(2, 3);
    std::array<char, 51> pname{};
    std::array<char, 260> ppath{};
    int32_t pflag = 0;
    if (Get_Program_Name(code, pname, ppath, pflag) == 0) fail("Error \"17\"", -4);
    const std::string next = c_str(ppath);
    if (next.size() > 30) fail("Error \"17\"", -4);

    compos.project_path = Text<80>(folder);
    compos.project_path_len = static_cast<int32_t>(std::min<std::size_t>(folder.size(), 80));
    if (handover_write(unit_handover, compos, 0) != 0) fail("Error \"13\"", -4);
    // The position stays locked while the chain runs away and back.
    keep_taken_lock_across_chain();
    Endmsk();
    Chai30(next);
}

void Projtest(Text<30>& program_name, const int32_t& mode) {
    if (mode == 1) {
        const std::string own31 = data_file(compos.number, 31);
        if (!fsys::exists(own31)) {
            // Nobody waits for this run: the chain ends here.
            ::unsetenv(kChainSources);
            return;
        }
        const auto lines = read_lines(own31);
        // A program name that does not fit is not a name to chain to.
        if (!lines || lines->size() < 2 || (*lines)[1].size() > 30) return;
        if (fsys::unlink(own31) != 0) return;
        const std::string caller = (*lines)[0];
        program_name = Text<30>((*lines)[1]);
        if (!switch_project(caller)) fail("Error \"10\"", -15);
        const std::string own30 = data_file(compos.number, 30);
        if (!fsys::exists(own30)) return;
        if (CopyFileA(own30, kHandover, 0) == 0) fail("Error \"11\"", -4);
        if (fsys::unlink(own30) != 0) return;
        // The caller's lock goes back with the chain.
        keep_taken_lock_across_chain();
        Endmsk();
        Chai30(trimmed(program_name.view()));
    }
    if (mode != 0) return;

    std::string kernel_source;  // the source a kernel was last run for
    for (int32_t round = 0;; ++round) {
        if (round >= kPlanSize) fail("Error \"18\"", -4);
        const std::string own = own_bind_file();
        Path src{}, dep{};
        const int16_t status = CheckTree(own, src, dep);
        const std::string source = c_str(src);
        const std::string dependent = c_str(dep);
        const Named first = position_of(dependent);
        const Named second = position_of(source);

        if (status == 0 || status == -4 || status == -10 || status == -12) drop_own_arb_lw(own);
        switch (status) {
        case -13:
            refresh(dependent, source);
            if (Projcmp(dependent, own) != 0) {
                Projkern(dependent, source, program_name);
                if (!first.code.starts_with("C")) return;
            }
            continue;
        case -11:
            // A kernel that ran and left its source out of date again
            // would be started for ever.
            if (!kernel_source.empty() && Projcmp(kernel_source, source) == 0) fail("Error \"18\"", -4);
            // A source that came back to this chain without reactions is
            // not run again (one that still waits in it is a ring, which
            // Projkern reports): this run goes on and fails for the load
            // it cannot take over, and hands back like any failed run, so
            // the chain unwinds.
            if (chain_ran_for(source) && !fsys::exists(sibling(source, 31))) {
                projtest_area.source_failed = true;
                drop_own_arb_lw(own);
                return;
            }
            if (!second.code.starts_with("C")) note_chain_runs_for(source);
            Projkern(source, dependent, program_name);
            if (!second.code.starts_with("C")) return;
            kernel_source = source;
            continue;
        case -12:
        case -10:
        case -4: {
            const std::string name1 = status == -10 ? position_of(own).name : first.name;
            Projmsg(2, " ", 1, status, name1, second.name, static_cast<int32_t>(name1.size()),
                    static_cast<int32_t>(second.name.size()));
            end_failed();
        }
        default:
            return;
        }
    }
}
