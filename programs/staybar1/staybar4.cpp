/*
 * Runs one position from the handover to the chain into the next program. The position lives in
 * compos, which the handover fills and the later steps read and change; a failure of any step
 * before the listing is put into stayba.failure_block, where Staybara finds it. The input file is
 * updated before the module starts, because the module is a separate process that shares only the
 * files of the current folder. The module is polled until it ends or its time is up. Batch mode 5
 * skips the calculation, the marking and the handing back, and only lists.
 */
#include "programs/staybar1/staybar4.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Forwin/winsetup.h"
#include "framework/files/layout.h"
#include "framework/files/openan.h"
#include "framework/files/pathtab.h"
#include "framework/files/print.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "framework/loadtransfer/loadbind.h"
#include "framework/loadtransfer/lw_outq.h"
#include "framework/project/batch.h"
#include "framework/project/chaining.h"
#include "framework/project/handover.h"
#include "framework/project/inialr.h"
#include "framework/project/plan.h"
#include "framework/screen/lmstat.h"
#include "incl/arbcom.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/loadtype.h"
#include "incl/projtest.h"
#include "incl/stayba.h"
#include "platform/omnilib/omnilib_linux.h"
#include "platform/win/dospath.h"
#include "platform/win/fsys.h"
#include "programs/staybar1/arb_io.h"
#include "programs/staybar1/projtest.h"
#include "programs/staybar1/staybara.h"

extern char** environ;

namespace {

constexpr int32_t kBatchOutputOnly = 5;

// The header; the leading values 16, 10, 0, 0, 16, the action word
// "RECHNEN" and the blank version letter are the header's defaults.
ProgramHeader staybar1_header() {
    ProgramHeader h;
    h.program_number = Text<5>("Q.318");
    h.program_table[0] = Text<12>("STAYBAR1");
    h.program_table[1] = Text<12>("STAYBAR4");
    h.title = Text<50>("STAYBARSBERECHNUNG");
    h.date = Text<10>("24.09.1991");
    h.program_types[0] = Text<5>("Q.318");
    h.start_mode = 0;
    h.long_name_flag = 2;
    return h;
}

// "Myd" or "Nd" by the keyword rule: the text in front of the first "=" of
// columns 1 to 80, trailing blanks ignored, so that "Mydx" is another key.
bool is_key_line(const std::string& line, std::string_view key) {
    // The search covers columns 1 to 80, so a "=" in column 81 does not make a key line. "Myd  =
    // 3" gives the front "Myd  ", which is trimmed to "Myd" and matches.
    const std::size_t eq = line.substr(0, std::min<std::size_t>(80, line.size())).find('=');
    if (eq == std::string::npos || eq == 0) return false;
    std::string_view front(line.data(), eq);
    while (!front.empty() && front.back() == ' ') front.remove_suffix(1);
    return front == key;
}

// The bound value of a slot as the key's new line; false when it cannot be
// fetched or "(F8.3)" cannot hold it.
bool bound_line(std::string_view key, int32_t j, int32_t k, std::string& line) {
    // The value starts as the no-value marker, so a fetch that reports success but leaves it
    // untouched is still refused.
    double value = kLoadNoValue;
    const int32_t st = Lwreak(value, 1, j, k);
    if (st != 0 || value == kLoadNoValue || !std::isfinite(value)) return false;
    const std::string text = fmt_line("(F8.3)", static_cast<float>(value));
    // A number too wide for its field is written as asterisks: 9999.999 just fills the eight
    // columns, 12345.678 would need nine. Such a line must not reach the input file.
    if (text.find('*') != std::string::npos) return false;
    line = keyword_line(key, text);
    return true;
}

std::filesystem::path module_executable() {
    const std::optional<ProgramCommand> cmd = parse_program_command("Modul_SB.Pif");
    std::filesystem::path folder;
    // The folder is chosen in this order: the program folder of the Linux library object, then a
    // non-empty SKD_PROGRAM_DIR, then the folder of the running executable.
    if (auto* linux_omnilib = dynamic_cast<LinuxOmnilib*>(&omnilib())) {
        folder = linux_omnilib->program_folder();
    } else if (const char* env = std::getenv("SKD_PROGRAM_DIR"); env != nullptr && *env != '\0') {
        folder = env;
    } else {
        std::error_code ec;
        folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    }
    return folder / (cmd ? cmd->program : std::string("modul_sb"));
}

std::chrono::seconds module_bound() {
    std::chrono::seconds bound(kModuleTimeoutSeconds);
    if (const char* env = std::getenv("SKD_MODUL_SB_TIMEOUT"); env != nullptr) {
        char* end = nullptr;
        const long v = std::strtol(env, &end, 10);
        // Only 0 to 119 replaces the bound: "30" gives 30 seconds, while "200", "-5" and "abc"
        // leave 120. With 0 the module is ended at the first poll that finds it still running.
        if (end != env && v >= 0 && v < kModuleTimeoutSeconds) bound = std::chrono::seconds(v);
    }
    return bound;
}

// The current folder of the DOS paths, as a Linux folder.
std::filesystem::path current_folder() {
    const DosPathResult r = dos_map(std::string(1, dos_current_drive()) + ":" + dos_current_folder());
    return r.ok ? r.path : std::filesystem::path(".");
}

// Started hidden: its standard streams on the null device, in the current
// folder, in a session (and process group) of its own, so that the whole
// group can be ended.
int start_hidden(const std::string& exe, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    for (int fd = 0; fd <= 2; ++fd) {
        // Descriptor 0 is opened for reading, 1 and 2 for writing. The actions run in the child,
        // so the streams and the folder of this program stay as they are.
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    const std::string folder = current_folder().string();
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // A blocked signal mask and ignored signals would be inherited by the module. It therefore
    // starts with nothing blocked and with the default action for these three signals.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // The mask and the default set count only with their flag bits. The new session makes the
    // child the leader of a group whose number is its own pid, which Modrun relies on when it
    // kills -pid.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv{const_cast<char*>(exe.c_str()), nullptr};
    const int e = posix_spawn(&pid, exe.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return e;
}

void remove_here(std::string_view dos_name) {
    const DosPathResult r = dos_map(dos_name);
    // The error code form does not throw, so a file that is not there is no failure.
    std::error_code ec;
    if (r.ok) std::filesystem::remove(r.path, ec);
}

// Marks the position calculated: column 3 of its record in the plan file.
void mark_calculated() {
    int32_t flag = 0;
    Openan(unit_plan, flag, 5, "PLANN", open_old, form_unformatted, access_direct, 400, 2, 0);
    compos.file_flags(3) = '1';
    // The titles are passed as copies, so compos keeps its own whatever Plwr does with them.
    Text<50> title1 = compos.title1;
    Text<50> title2 = compos.title2;
    Plwr(compos.number, unit_plan, compos.file_flags, compos.ints, compos.reals, title1, title2, compos.text34,
         compos.name, compos.type);
    Closan(unit_plan, flag);
}

}  // namespace

void arb1_vor(int32_t& status) {
    Text<30> program("staybar4.exe");
    // Cleared before the test, so that a flag left by an earlier one cannot stop this run.
    projtest_area.source_failed = false;
    Projtest(program, 0);
    if (projtest_area.source_failed) {
        status = kLoadMissing;
        return;
    }
    int32_t flag = -1;
    Arb1_io(flag);
    if (flag != 0) {
        status = kInputNotUpdated;
        return;
    }
    RecordFile* file = find_unit(ARBCOM::kUnit1);
    std::vector<std::string> lines;
    std::string line;
    int32_t io = iostat::ok;
    while (file != nullptr && (io = file->read_line(line)) == iostat::ok) lines.push_back(line);
    // Only a clean end of file counts. After any other read error the lines would be incomplete,
    // and writing them back would cut the input short.
    if (file == nullptr || io != iostat::end_of_file) {
        Arb1clo(flag);
        status = kInputNotUpdated;
        return;
    }
    Lwbind(1, 1, 2, 2);
    bool changed = false;
    int32_t result = 0;
    for (std::string& l : lines) {
        // A key line is replaced only if its slot is bound; an unbound "Myd" or "Nd" keeps the
        // value that was entered.
        const bool myd = is_key_line(l, "Myd") && Lwref(1, 1, 2) != 0;
        const bool nd = is_key_line(l, "Nd") && Lwref(1, 2, 1) != 0;
        if (!myd && !nd) continue;
        if (!bound_line(myd ? "Myd" : "Nd", myd ? 1 : 2, myd ? 2 : 1, l)) {
            result = kLoadMissing;
            // Leaves the loop rather than the function, so that Lwakt and Arb1clo still run. The
            // lines changed so far exist only in memory and are dropped.
            break;
        }
        changed = true;
    }
    Lwakt();
    if (result == 0 && changed && replace_unit_lines(ARBCOM::kUnit1, lines) != iostat::ok) result = kInputNotUpdated;
    Arb1clo(flag);
    status = result;
}

int32_t Modrun() {
    // The old results go before anything can fail, so that even with a missing module no earlier
    // result is listed as this run's.
    remove_here("ARB3.");
    remove_here("ARB3.TMP");
    const std::filesystem::path exe = module_executable();
    if (::access(exe.c_str(), X_OK) != 0) return kModuleMissing;
    pid_t pid = -1;
    if (start_hidden(exe.string(), pid) != 0) return kModuleFailed;
    const auto deadline = std::chrono::steady_clock::now() + module_bound();
    for (;;) {
        int wstatus = 0;
        const pid_t done = ::waitpid(pid, &wstatus, WNOHANG);
        // An end by a signal is not a normal exit and counts as failed, just as a non-zero exit
        // code does.
        if (done == pid) return WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0 ? 0 : kModuleFailed;
        if (done < 0 && errno != EINTR) return kModuleFailed;
        // The negative pid ends the whole group, including processes the module started in it. The
        // blocking wait then collects the child, so that no zombie is left.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &wstatus, 0);
            return kModuleFailed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Stayend(const Text<30>& command, int32_t run_status) {
    const int32_t chained = Chaist(command.view());
    program_exit(chained == omni_ok && run_status == 0 ? 0 : kExitFailure);
}

void Staybar4() {
    Inialr(staybar1_header());
    int32_t mode3 = 3;
    Lmgpma(1, 5, mode3);
    // 3, 4: the position, and its input as "ARB1." (an old one never passes
    // for this position's).
    handover_read(unit_handover, compos);
    int32_t flag = 0;
    Closan(unit_handover, flag);
    fsys::unlink(std::string(path_entry(4)) + "arb1");
    int32_t fetched = 0;
    Ldatena(fetched);
    // 5, 6: the print unit and the drawings' numbers.
    int32_t result = 0;
    Zeilzn(12, 1, result, 1, " ");
    int32_t list_unit = 0;
    Zeilzn(5, -1, list_unit, 1, " ");
    compos.ints[0] = 0;
    const bool batch5 = compos.batch_mode == kBatchOutputOnly;
    // 7: the listing.
    Text<14> name = compos.names14[0];
    // In batch mode 5 the listing's name is made from the position number and 3; otherwise the
    // name that came with the handover is used.
    if (batch5) Posnsr(compos.number, 3, name);
    int32_t open_flag = 0;
    Openan(list_unit, open_flag, 11, name.view().substr(0, 11), open_unknown, form_formatted, access_sequential, 0,
           2, 0);
    Zeilzn(21, 0, result, 5, compos.program_number.view());
    // 9: the calculation; every failure is kept for the listing.
    stayba.failure_block = 0;
    if (!batch5) {
        // A failed fetch gives 1096 and skips both the update and the module; a failed update
        // skips the module. The first failure is thus the one that gets listed.
        int32_t prepared = fetched != 0 ? kInputNotUpdated : 0;
        if (prepared == 0) arb1_vor(prepared);
        stayba.failure_block = prepared != 0 ? prepared : Modrun();
        if (stayba.failure_block == 0) Berwin(Text<25>("Ausgabe formatieren"), Text<25>());
    }
    // 10, 11: the listing.
    int32_t run_status = stayba.failure_block;
    Staybara(list_unit, run_status);
    Zeilzn(2, 0, result, 1, " ");
    Closan(list_unit, flag);
    // 12: mark and hand back.
    int32_t output_mode = 0;
    if (!batch5) {
        // Staybara may turn a good module run into a failed one, so the mark depends on the status
        // it hands back, not on failure_block.
        if (run_status == 0) {
            Zeilzn(6, -1, output_mode, 1, " ");
            mark_calculated();
        }
        compos.position_path = Text<80>("STAPEL.EXE");
        // The length belongs to the text above: "STAPEL.EXE" has 10 characters.
        compos.position_path_len = 10;
        handover_write(unit_handover, compos, 2);
        Closan(unit_handover, flag);
        Text<30> program("staybar4.exe");
        Projtest(program, 1);
    }
    // 13, 14: the next program.
    const Text<30> next(output_mode == 2 ? "STAPEL" : "OUTQ");
    // Must come before Stayend, which does not return.
    Endmsk();
    Stayend(next, run_status);
}
