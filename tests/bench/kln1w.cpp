// The result line of the layer editor for a 12-layer wall: the build-up
// check with k and the permitted k, drawn as the two sunken fields from
// text lines 9 and 10 of the editor's mask.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "framework/files/layout.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/rdmsk.h"
#include "incl/kalo.h"
#include "platform/win/dospath.h"
#include "programs/kalon1/kln1wp.h"
#include "programs/thermal/rules.h"

namespace {

namespace fs = std::filesystem;

// Holds the scratch folder as drive C for its whole lifetime. The mask is copied and the drive
// mapped before the screen and mask are set up, and the destructor drops the mapping before it
// deletes the folder.
class ResultLineBench {
public:
    ResultLineBench() : folder_(fs::temp_directory_path() / ("bench_kln1w_" + std::to_string(::getpid()))) {
        const fs::path seed = fs::path(SKD_BUILD_DIR) / "seed" / "install" / "SKELDAU" / "P1W";
        fs::create_directories(folder_);
        fs::copy_file(seed / "KLNMAS.MSK", folder_ / "KLNMAS.MSK");
        dos_clear_drives();
        dos_set_drive('C', folder_);
        dos_set_current('C', "\\");
        // The mask is read only when the screen set-up returned 0, and ok_ needs both to succeed.
        ok_ = screen_setup_default(640, 350, 0) == 0 && rdmsk(Text<12>("KLNMAS.MSK"), 14) == 0;
        wall();
    }
    ~ResultLineBench() {
        dos_clear_drives();
        // With an error code the removal reports failure without throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    bool ok() const { return ok_; }

private:
    // Component 1: an external wall of 12 layers from the catalogue's
    // groups, under normal internal temperatures.
    static void wall() {
        kalo.reset();
        kalo.word(KALO::kWordNormalTemps) = 1;
        kalo.kind_flags(1) = KALO::kKindWall;
        kalo.type_bits(1) = KALO::kTypeOrder | KALO::type_bit(1);
        kalo.side_temp(1, 1) = 20;
        kalo.side_temp(1, 2) = -10;
        kalo.layer_count(1) = 12;
        for (int32_t j = 1; j <= 12; ++j) {
            kalo.layer_text(1, j) = Text<25>("Schicht " + std::to_string(j));
            // The format fills exactly 27 characters (3+4+6+2+12); layer 1 gets the numbers 500,
            // 2, 12, 0 and 31.
            kalo.material_code(1, j) = Text<27>(fmt_line("(3X,I4,6X,I2,3I4)", 400 + 100 * j, 1 + j % 7, 12, 0, 30 + j));
            const float d = 0.01F * static_cast<float>(1 + j % 5);
            // Lambda runs from 0.04 to 0.34, so the division below never meets zero; layer 4 has d
            // 0.05 and lambda 0.04, giving R 1.25.
            const float lambda = 0.04F + 0.1F * static_cast<float>(j % 4);
            kalo.layer_value(1, j, KALO::kLvLambda) = lambda;
            kalo.layer_value(1, j, KALO::kLvThickness) = d;
            kalo.layer_value(1, j, KALO::kLvR) = d / lambda;
        }
        Kpralf(1, 0);
    }

    fs::path folder_;
    bool ok_ = false;
};

// The static is built on the first call and shared by later ones, so the set-up runs once even if
// the library enters the benchmark repeatedly.
ResultLineBench& bench() {
    static ResultLineBench b;
    return b;
}

void BM_Kln1wpTwelveLayers(benchmark::State& state) {
    // The first call to bench() does the set-up here, ahead of the timed loop.
    if (!bench().ok()) return state.SkipWithError("no set-up");
    const int32_t c = 1, n = 12, row = 22, offset = 2;
    for (auto _ : state) {
        Kln1wp(c, n, row, offset);
        benchmark::DoNotOptimize(kalo.comp_value(1, KALO::kK));
    }
}
BENCHMARK(BM_Kln1wpTwelveLayers)->Unit(benchmark::kMicrosecond);

}  // namespace
