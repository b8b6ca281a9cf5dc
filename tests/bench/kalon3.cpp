// KALON3's form-sheet run over all five sheets: eight drawing files with
// their page starts (the screen configuration rewritten at each), the print
// list and the update of "STAPCOM", up to the chain, which omnilib's test
// double records instead of starting the output program.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "framework/files/pathtab.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "framework/project/plan.h"
#include "incl/comdru.h"
#include "incl/commal.h"
#include "incl/compos.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/headless_shell.h"
#include "platform/win/dospath.h"
#include "programs/kalon3/kln3a.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSeed = fs::path(SKD_BUILD_DIR) / "seed";

void Kln3aAllSheets(benchmark::State& state) {
    const fs::path root = fs::temp_directory_path() / ("bench_kalon3_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "P1");
    dos_clear_drives();
    dos_set_drive('C', root);
    dos_set_current('C', "\\");
    Pfads(1, 6, Text<80>("C:\\P1\\"));
    Pfads(4, 3, Text<80>("C:\\"));
    Pfads(8, 3, Text<80>("C:\\"));
    fs::copy_file(kSeed / "BCONF", root / "BCONF");
    fs::copy_file(kSeed / "pronamew", root / "pronamew");
    fs::copy_file(kSeed / "stapcom", root / "P1" / "stapcom");
    fs::copy_file(kSeed / "install" / "SKELDAU" / "P1W" / "KLNAUS.MSK", root / "klnaus.msk");
    RecordingOmnilib omni;
    HeadlessShell shell;
    set_omnilib(&omni);
    set_shell(&shell);
    throw_on_exit();
    set_pofnz_hook(kalon3_pofnz);
    commal.program_number = Text<5>("Q.407");
    comdru.default_list_unit = unit_list;
    for (auto _ : state) {
        compos.batch_output_counter = 0;
        omni.clear();
        try {
            Kln3a({1, 1, 1, 1, 1});
        } catch (const ProgramExit&) {
        }
    }
    set_pofnz_hook({});
    set_exit_hook({});
    set_shell(nullptr);
    set_omnilib(nullptr);
    close_all_units();
    dos_clear_drives();
    fs::remove_all(root);
}
BENCHMARK(Kln3aAllSheets)->Unit(benchmark::kMillisecond);

}  // namespace
