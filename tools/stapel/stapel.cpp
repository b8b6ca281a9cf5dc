// stapel: the stand-in for the batch program that KALON2 starts with the
// chain "STAPEL" after each position of a batch run. It goes on with the
// next position of the batch list "stap" (work folder, records of 36 bytes:
// name 1-16, program type 17-21, number "(I4)" 22-25, state text 26-29):
// the first used record (its name is not 16 "x") whose state text is blank.
// It marks that record ("   0"), writes the hand-over file "arbi" for the
// position from its plan record as KALON1's batch run does, names it in
// "stapcom" and starts "KALON2.EXE". With no such record left it says so and
// ends.
//
// Exit status: 0 when KALON2 was started or every position is done; 1 when
// the list, the plan or the batch files cannot be read or written, or
// KALON2 cannot be started. Messages in German on standard output (the run's
// progress) and standard error (failures).
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include "framework/project/batch.h"
#include "framework/project/install.h"
#include "platform/omnilib/omnilib.h"
#include "platform/qwin/terminal_shell.h"
#include "platform/win/codepage.h"
#include "platform/win/fsys.h"
#include "tools/tool_entry.h"

namespace {

constexpr std::size_t kRecord = kBatchListRecordLength;

int fail(const std::string& why) {
    std::fprintf(stderr, "STAPEL: %s\n", why.c_str());
    return 1;
}

// The position number of a record: columns 22-25, "(I4)"; 0 when they are
// not a number.
int32_t record_number(std::string_view rec) {
    int32_t n = 0;
    bool digits = false;
    for (const char c : rec.substr(21, 4)) {
        if (c == ' ' && !digits) continue;
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
        digits = true;
    }
    return n;
}

}  // namespace

int main() try {
    static TerminalShell terminal;
    set_shell(&terminal);
    install_enter_from_environment();
    const std::string list = std::string(kWorkFolder) + "stap";
    fsys::Fd fd;
    if (fsys::open(list, O_RDWR, 0, fd) != 0) return fail("Die Stapelliste stap fehlt oder kann nicht geändert werden.");
    std::string bytes;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd.get(), buf, sizeof buf)) != 0;) {
        if (n < 0) return fail("Die Stapelliste stap kann nicht gelesen werden.");
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    const std::size_t records = std::min<std::size_t>(bytes.size() / kRecord, kBatchListRecords);
    for (std::size_t r = 0; r < records; ++r) {
        const std::string_view rec = std::string_view(bytes).substr(r * kRecord, kRecord);
        if (rec.substr(0, 16) == kBatchListFree || text_len_trim(rec.substr(25, 4)) > 0) continue;
        const int32_t number = record_number(rec);
        const std::string name = dos_to_utf8(text_trim_right(rec.substr(0, 16)));
        if (number < 1)
            return fail("Der Eintrag " + std::to_string(r + 1) + " der Stapelliste (" + name +
                        ") hat keine Positionsnummer.");
        if (fsys::write_at(fd.get(), static_cast<int64_t>(r * kRecord + 25), "   0", 4, "stap") != 0)
            return fail("Die Stapelliste stap kann nicht geschrieben werden.");
        fd.reset();
        if (const InstallStatus s = position_handover_batch(number); !s.ok()) return fail(s.message);
        std::printf("STAPEL: Position %d \"%s\" wird berechnet.\n", number, name.c_str());
        std::fflush(stdout);
        return Run_Next_Program("KALON2.EXE") == omni_ok ? 0 : 1;
    }
    std::printf("STAPEL: Alle Positionen der Stapelliste sind berechnet.\n");
    return 0;
} catch (...) {
    return tool_failure("stapel");
}
