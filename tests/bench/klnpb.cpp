// The balance display after an area change on the full model (200
// surfaces): the balance run, mask 21 read from the installed input mask
// file and the values, the comparison and the framed verdict drawn on a
// 640 x 350 headless screen.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "framework/files/units.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/rdmsk.h"
#include "incl/kalo.h"
#include "platform/qwin/headless_shell.h"
#include "platform/win/dospath.h"
#include "programs/kalon1/klnpb.h"
#include "full_model.h"

namespace {

namespace fs = std::filesystem;

class DisplayBench {
public:
    DisplayBench() : folder_(fs::temp_directory_path() / ("bench_klnpb_" + std::to_string(::getpid()))) {
        const fs::path seed = fs::path(SKD_BUILD_DIR) / "seed" / "install" / "SKELDAU" / "P1W";
        fs::create_directories(folder_);
        fs::copy_file(seed / "KLNMAS.MSK", folder_ / "KLNMAS.MSK");
        dos_clear_drives();
        dos_set_drive('C', folder_);
        dos_set_current('C', "\\");
        screen_setup_default(640, 350, 0);
        set_shell(&shell_);
        bench_model::full_model();
        kalo.mask_file(1) = Text<12>("KLNMAS.MSK");
        kalo.word(KALO::kWordEvaluation) = 0x6;
        ok_ = rdmsk(kalo.mask_file(1), 21) == rdmsk_ok;
    }
    bool ok() const { return ok_; }
    ~DisplayBench() {
        set_shell(nullptr);
        close_all_units();
        dos_clear_drives();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

private:
    fs::path folder_;
    HeadlessShell shell_;
    bool ok_ = false;
};

void BM_KlnpbAfterAreaChange(benchmark::State& state) {
    static DisplayBench bench;
    if (!bench.ok()) return state.SkipWithError("mask 21 not found");
    int32_t s = 1;
    for (auto _ : state) {
        kalo.surf_value(s, 1) += 0.5F;
        s = s % KALO::kSurfaces + 1;
        int32_t bits = 0x5C;
        Klnpb(bits);
        benchmark::DoNotOptimize(kalo.real(60));
    }
}
BENCHMARK(BM_KlnpbAfterAreaChange)->Unit(benchmark::kMicrosecond);

}  // namespace
