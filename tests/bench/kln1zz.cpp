// The cross-section sketch of a 12-layer wall with every option (text
// column, dimension line, temperature curve, a layer range, a ventilated
// air layer, the six patterns) into a numbered drawing file of the
// position, with its print-list records.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "framework/files/layout.h"
#include "framework/files/pathtab.h"
#include "framework/files/print.h"
#include "framework/files/units.h"
#include "framework/screen/rdmsk.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/kalo.h"
#include "incl/metcom.h"
#include "platform/win/dospath.h"
#include "programs/thermal_screen/kln1zz.h"

namespace {

namespace fs = std::filesystem;

// The constructor lays out a temp folder as drive C:, opens the list unit, reads the mask and
// fills the global kalo with the wall; the destructor closes the units, unmaps the drives and
// deletes the folder. The object must therefore outlive the Kln1zz calls.
class SketchBench {
public:
    SketchBench() : folder_(fs::temp_directory_path() / ("bench_kln1zz_" + std::to_string(::getpid()))) {
        const fs::path seed = fs::path(SKD_BUILD_DIR) / "seed" / "install" / "SKELDAU" / "P1W";
        fs::create_directories(folder_ / "PLAN");
        // copy_file without options throws when the target exists, so the folder has to be new;
        // the process id in its name keeps two runs at the same time apart.
        fs::copy_file(fs::path(SKD_BUILD_DIR) / ".." / "data" / "BCONF", folder_ / "bconf");
        fs::copy_file(seed / "KLNAUS.MSK", folder_ / "KLNAUS.MSK");
        dos_clear_drives();
        dos_set_drive('C', folder_);
        dos_set_current('C', "\\");
        set_path_entry(2, "C:\\PLAN\\");
        set_path_entry(8, "C:\\");
        compos.reset();
        compos.number = 7;
        comdru.reset();
        // The && reads the mask only after the list unit has opened with 0, so ok_ is true only
        // when both calls returned 0.
        ok_ = open_unit(comdru.default_list_unit, folder_ / "liste", OpenStatus::Unknown, Form::Formatted,
                        Access::Sequential, 0) == 0 &&
              rdmsk(Text<12>("KLNAUS.MSK"), 22) == 0;
        wall();
    }
    ~SketchBench() {
        // Units are closed before their folder goes, and remove_all takes an error_code so that a
        // failed removal does not throw out of the destructor.
        close_all_units();
        dos_clear_drives();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    bool ok() const { return ok_; }

private:
    static void wall() {
        kalo.reset();
        kalo.word(KALO::kWordComponents) = 1;
        kalo.comp_name(1) = Text<23>("Aussenwand Nord");
        kalo.kind_flags(1) = KALO::kKindDefined | KALO::kKindWall | KALO::kKindSketchText | KALO::kKindSketchDim |
                             KALO::kKindSketchTemp | KALO::kKindSketch;
        kalo.type_bits(1) = KALO::kTypeOrder | KALO::type_bit(1);
        kalo.flag3(1) = KALO::kF3TwoPart;
        kalo.zone_layer(1, 1) = 3;
        kalo.zone_layer(1, 2) = 7;
        kalo.side_temp(1, 1) = 20;
        kalo.side_temp(1, 2) = -10;
        kalo.climate(1, KALO::kClimOutTemp) = -150;
        kalo.climate(1, KALO::kClimInTemp) = 200;
        kalo.layer_count(1) = 12;
        float r = 0.0F;
        for (int32_t j = 1; j <= 12; ++j) {
            const bool air = j == 10;
            kalo.layer_text(1, j) = Text<25>("Schicht " + std::to_string(j));
            // The format fills the 27 characters exactly: 11 + 2 + 2 + 3 * 4. Layer 10 gets 10 and
            // 408 where the others get 7 and 12.
            kalo.material_code(1, j) =
                Text<27>(fmt_line("(A11,A2,I2,3I4)", std::string(11, ' '), std::string("  "), air ? 10 : 7, air ? 408 : 12, 0, 0));
            const float d = 0.01F * static_cast<float>(1 + j % 5);
            // j % 4 gives 0.04 to 0.34 and never 0, so d / lambda is defined; layer 1 has 0.02 /
            // 0.14, about 0.143.
            const float lambda = 0.04F + 0.1F * static_cast<float>(j % 4);
            kalo.layer_value(1, j, KALO::kLvLambda) = lambda;
            kalo.layer_value(1, j, KALO::kLvThickness) = d;
            kalo.layer_value(1, j, KALO::kLvR) = d / lambda;
            kalo.pattern(1, j) = static_cast<uint8_t>(1 + (j - 1) % 6);
            // Only layers 1 to 9 add to r; air layer 10 and layers 11 and 12 behind it are left
            // out.
            if (j < 10) r += d / lambda;
        }
        kalo.comp_value(1, KALO::kRsi) = 0.13F;
        kalo.comp_value(1, KALO::kR) = r;
        kalo.comp_value(1, KALO::kRField) = r;
        kalo.comp_value(1, KALO::kRse) = 0.04F;
    }

    fs::path folder_;
    bool ok_ = false;
};

SketchBench& bench() {
    static SketchBench b;
    return b;
}

void BM_Kln1zzWallToMetafile(benchmark::State& state) {
    if (!bench().ok()) return state.SkipWithError("no set-up");
    for (auto _ : state) {
        // Set back before each call so that every iteration starts from the same value.
        compos.ints[0] = 0;
        float x = 20.0F, y = 20.0F, w = 200.0F, h = 120.0F;
        const int32_t c = 1, mode = -1;
        Kln1zz(x, y, w, h, c, mode);
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_Kln1zzWallToMetafile)->Unit(benchmark::kMillisecond);

}  // namespace
