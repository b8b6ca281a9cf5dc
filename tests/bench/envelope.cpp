// The building envelope on the full model (199 surfaces, the area sheet,
// the volume rows, the facades and the components of the benchmark model):
// an area change with the envelope's sums and the balance display drawn,
// the insert and delete of a surface that has 13 sheet rows, and the
// envelope screen opened headless and left with Esc.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "framework/files/units.h"
#include "framework/input/qwpump.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/rdmsk.h"
#include "incl/kalo.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/headless_shell.h"
#include "platform/win/dospath.h"
#include "programs/kalon1/kln2.h"
#include "programs/kalon1/klnpb.h"
#include "full_model.h"

namespace {

namespace fs = std::filesystem;

class EnvelopeBench {
public:
    EnvelopeBench() : folder_(fs::temp_directory_path() / ("bench_envelope_" + std::to_string(::getpid()))) {
        const fs::path seed = fs::path(SKD_BUILD_DIR) / "seed" / "install" / "SKELDAU" / "P1W";
        fs::create_directories(folder_);
        std::error_code ec;
        fs::copy_file(seed / "KLNMAS.MSK", folder_ / "KLNMAS.MSK", fs::copy_options::overwrite_existing, ec);
        dos_clear_drives();
        dos_set_drive('C', folder_);
        dos_set_current('C', "\\");
        set_shell(&shell_);
        set_omnilib(&omni_);
        ok_ = !ec && screen_setup_default(640, 350, 0) == 0;
        model();
        ok_ = ok_ && rdmsk(kalo.mask_file(1), 22) == rdmsk_ok;
    }
    ~EnvelopeBench() {
        remove_headless_events();
        set_shell(nullptr);
        set_omnilib(nullptr);
        close_all_units();
        dos_clear_drives();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    bool ok() const { return ok_; }
    void script(std::string_view s) {
        remove_headless_events();
        shell_.load_script(s);
        install_headless_events(shell_);
    }

    // The benchmark model with 199 surfaces, the first with 13 sheet rows
    // and the next 136 with 2 each (285 rows in use, room for one more copy
    // of the first).
    static void model() {
        bench_model::full_model();
        kalo.mask_file(1) = Text<12>("KLNMAS.MSK");
        kalo.word(KALO::kWordNormalTemps) = 1;
        kalo.word(KALO::kWordEvaluation) = 0x6;
        kalo.word(KALO::kWordSurfaces) = 199;
        int32_t first = 1;
        for (int32_t s = 1; s <= 200; ++s) {
            const int32_t rows = s == 1 ? 13 : (s <= 137 ? 2 : 0);
            kalo.surf_word(s, KALO::kSurfFirstRow) = first;
            kalo.surf_word(s, KALO::kSurfRows) = rows;
            first += rows;
        }
        kalo.word(KALO::kWordAreaRows) = first - 1;
    }

private:
    fs::path folder_;
    HeadlessShell shell_;
    RecordingOmnilib omni_;
    bool ok_ = false;
};

EnvelopeBench& bench() {
    static EnvelopeBench b;
    return b;
}

void BM_AreaChangeSumsAndBalanceDrawn(benchmark::State& state) {
    if (!bench().ok()) return state.SkipWithError("the envelope masks are not there");
    EnvelopeBench::model();
    int32_t s = 1;
    for (auto _ : state) {
        kalo.surf_value(s, 1) += 0.5F;
        s = s % 199 + 1;
        K2flae();
        int32_t bits = 0x5C;
        Klnpb(bits);
        benchmark::DoNotOptimize(kalo.real(52));
    }
}
BENCHMARK(BM_AreaChangeSumsAndBalanceDrawn)->Unit(benchmark::kMicrosecond);

void BM_InsertAndDeleteASurfaceOf13SheetRows(benchmark::State& state) {
    EnvelopeBench::model();
    kalo.word(KALO::kWordSurfaces) = 197;  // room for the copy (199 rows at most)
    for (auto _ : state) {
        if (env_insert(1) != 0 || env_delete(1) != 0) {
            state.SkipWithError("insert or delete refused");
            break;
        }
        benchmark::DoNotOptimize(kalo.word(KALO::kWordAreaRows));
    }
}
BENCHMARK(BM_InsertAndDeleteASurfaceOf13SheetRows)->Unit(benchmark::kMicrosecond);

void BM_OpenTheEnvelopeHeadless(benchmark::State& state) {
    if (!bench().ok()) return state.SkipWithError("the envelope masks are not there");
    for (auto _ : state) {
        state.PauseTiming();
        EnvelopeBench::model();
        bench().script("key Esc\n");
        state.ResumeTiming();
        int32_t code = 0;
        Kln2(code);
        if (code != 3) {
            state.SkipWithError("the envelope did not end on Esc");
            break;
        }
    }
}
BENCHMARK(BM_OpenTheEnvelopeHeadless)->Unit(benchmark::kMillisecond);

}  // namespace
