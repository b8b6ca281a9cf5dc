// The screen on a 1280 x 1024 surface (resolution class 4): a full mask
// (triple frame, lines and a filled box, 24 text lines of 80 characters, a
// message panel) read from its mask file and drawn over a cleared mask area
// with its status line, and the whole-window image taken and put back.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "framework/screen/lmimage.h"
#include "framework/screen/lmpaco.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "incl/skd_mqw.h"
#include "platform/qwin/screen.h"
#include "platform/qwin/surface.h"
#include "platform/win/dospath.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 1024;
constexpr int32_t kClass = 4;

std::string mask_file_text() {
    std::string s = "Bildschirm-Messung\r\n#\r\n    1\r\n";
    s += "    4\r\n 1 0 7\r\n Rahmen\r\n";
    s += " 2 2 23 79 -4 -5 4 5 11 4\r\n 2 2 23 79 -2 -3 2 3 9 4\r\n 2 2 23 79 0 0 0 0 10 4\r\n";
    s += " 6 3 6 78 0 0 0 0 10 1\r\n 12 3 12 78 0 0 0 0 9 1\r\n 14 60 20 76 0 0 0 0 8 0\r\n-\r\n";
    s += "    1*\r\n 1 1 24 80\r\n";
    for (int32_t i = 1; i <= 24; ++i) {
        std::string line = "Zeile " + std::to_string(i) + ": W\x8Armeschutznachweis, Bauteil " + std::to_string(i * 7);
        line.resize(80, '.');
        s += line + "\r\n";
    }
    s += "-\r\n    2\r\n 9 12 3 48 17 18\r\n Bitte w\x84hlen Sie den n\x84" "chsten Eingabeschritt:\r\n";
    s += "   Bauteile, Geb\x84udeh\x81lle oder Druckoptionen.\r\n   \x8E" "ndern Sie nur gepr\x81" "fte Werte.\r\n#\r\n";
    return s;
}

// A screen of the benchmark size and the mask file in a folder of its own,
// mapped as drive C: and made current.
class ScreenBench {
public:
    ScreenBench() : folder_(fs::temp_directory_path() / ("bench_screen_" + std::to_string(::getpid()))) {
        fs::create_directories(folder_);
        std::ofstream(folder_ / "SCREEN.MSK", std::ios::binary) << mask_file_text();
        dos_clear_drives();
        dos_set_drive('C', folder_);
        dos_set_current('C', "\\");
        ok_ = screen_setup_default(kWidth, kHeight, kClass) == 0;
    }
    ~ScreenBench() {
        dos_clear_drives();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    bool ok() const { return ok_; }

    // The mask area cleared, the status line drawn, the mask read and drawn.
    static int32_t draw_mask() {
        skd_mqw.status_line_state = status_line_pending;
        Eas();
        return rdmsk("SCREEN.MSK", 1);
    }

private:
    fs::path folder_;
    bool ok_ = false;
};

void full_mask(benchmark::State& state) {
    ScreenBench bench;
    if (!bench.ok()) {
        state.SkipWithError("no screen");
        return;
    }
    for (auto _ : state) {
        if (ScreenBench::draw_mask() != rdmsk_ok) {
            state.SkipWithError("mask not read");
            break;
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(full_mask)->Unit(benchmark::kMillisecond);

// The whole-window slot: the image saved (pacopy 0) and put back (Lmpaco 1).
void whole_window_image(benchmark::State& state) {
    ScreenBench bench;
    if (!bench.ok() || ScreenBench::draw_mask() != rdmsk_ok) {
        state.SkipWithError("no mask on the screen");
        return;
    }
    for (auto _ : state) {
        pacopy(0);
        Lmpaco(1);
        benchmark::ClobberMemory();
    }
    if (pacopy_slot() != ImageSlot::held) state.SkipWithError("no image saved");
    lmimage_reset();
}
BENCHMARK(whole_window_image)->Unit(benchmark::kMillisecond);

// The surface's own image of all its pixels.
void surface_get_image(benchmark::State& state) {
    ScreenBench bench;
    if (!bench.ok() || ScreenBench::draw_mask() != rdmsk_ok) {
        state.SkipWithError("no mask on the screen");
        return;
    }
    for (auto _ : state) {
        Image image = surface()->get_image(0, 0, kWidth - 1, kHeight - 1);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(surface_get_image)->Unit(benchmark::kMillisecond);

// Both together: what a panel costs that opens over a freshly drawn mask.
void mask_and_image(benchmark::State& state) {
    ScreenBench bench;
    if (!bench.ok()) {
        state.SkipWithError("no screen");
        return;
    }
    for (auto _ : state) {
        if (ScreenBench::draw_mask() != rdmsk_ok) {
            state.SkipWithError("mask not read");
            break;
        }
        pacopy(0);
        Lmpaco(1);
        benchmark::ClobberMemory();
    }
    lmimage_reset();
}
BENCHMARK(mask_and_image)->Unit(benchmark::kMillisecond);

}  // namespace
