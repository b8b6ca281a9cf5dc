// The material catalogue the build makes: opening it, reading the largest
// material list of a path with its shown texts (the list a visit of the
// material field reads), and the diffusion values of 12 catalogue layers
// (the lookups of the diffusion columns); the material choice opened on a
// list of 25 materials and left with Escape, and the diffusion columns of
// 12 catalogue layers drawn, both on a 640 x 350 screen through the
// headless shell.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/files/layout.h"
#include "framework/files/pathtab.h"
#include "framework/input/lmpull.h"
#include "framework/input/qwpump.h"
#include "framework/screen/lmscreen.h"
#include "incl/kalo.h"
#include "incl/mpull.h"
#include "incl/mskcom.h"
#include "incl/skd_mqw.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/headless_shell.h"
#include "platform/qwin/screen.h"
#include "platform/win/dospath.h"
#include "programs/kalon1/kaloch.h"
#include "programs/kalon1/kln1w1.h"

namespace {

const std::filesystem::path kBuilt =
    std::filesystem::path(SKD_BUILD_DIR) / "seed" / "install" / "SKELDAU" / "P1" / "KALOCH.$$$";

void bench_open(benchmark::State& state) {
    for (auto _ : state) {
        Kaloch cat;
        if (Kaloch::open_file(kBuilt, cat) != 0) state.SkipWithError("build the target skd_kaloch_file");
        benchmark::DoNotOptimize(cat.line_count());
    }
}
BENCHMARK(bench_open)->Unit(benchmark::kMicrosecond);

// The longest material list, its path checked, every entry's shown text made.
void bench_material_list(benchmark::State& state) {
    Kaloch cat;
    if (Kaloch::open_file(kBuilt, cat) != 0) {
        state.SkipWithError("build the target skd_kaloch_file");
        return;
    }
    KalochPath longest;
    KalochEntry best;
    cat.walk([&](const KalochPath& p) {
        KalochEntry e;
        const int32_t parent = p.e3 != 0 ? p.e3 : p.e2 != 0 ? p.e2 : p.g;
        if (cat.entry(parent, e) == 0 && e.count > best.count) {
            best = e;
            longest = p;
        }
        return true;
    });
    std::vector<KalochItem> items;
    for (auto _ : state) {
        if (cat.check(longest) != 0 || cat.list(best.first, best.count, KalochKind::materials, items) != 0)
            state.SkipWithError("the list cannot be read");
        for (const KalochItem& it : items)
            benchmark::DoNotOptimize(kaloch_material_shown(it.text, "Rohdichte: ", "Leitfaehigkeit:"));
    }
    state.counters["entries"] = static_cast<double>(items.size());
}
BENCHMARK(bench_material_list)->Unit(benchmark::kMicrosecond);

// The diffusion values of 12 catalogue layers, the catalogue opened once.
void bench_diffusion_values(benchmark::State& state) {
    std::vector<std::pair<Text<27>, float>> layers;
    Kaloch cat;
    if (Kaloch::open_file(kBuilt, cat) != 0) {
        state.SkipWithError("build the target skd_kaloch_file");
        return;
    }
    cat.walk([&](const KalochPath& p) {
        KalochMaterial m;
        Text<27> code("              0   0   0   0");
        Text<25> text;
        float lambda = 0.0f;
        float mu1 = 0.0f;
        float mu2 = 0.0f;
        if (cat.material(p.m, m) == 0) kaloch_take(p, m, code, text, lambda, mu1, mu2);
        layers.push_back({code, lambda});
        return layers.size() < 12;
    });
    for (auto _ : state) {
        Kaloch opened;
        if (Kaloch::open_file(kBuilt, opened) != 0) state.SkipWithError("the catalogue cannot be opened");
        for (const auto& [code, lambda] : layers) {
            float mu1 = 0.0f;
            float mu2 = 0.0f;
            benchmark::DoNotOptimize(kaloch_refresh_mu(opened, code, lambda, mu1, mu2));
        }
    }
}
BENCHMARK(bench_diffusion_values)->Unit(benchmark::kMicrosecond);

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A catalogue of one group of 25 materials, each with a density and λ.
std::string catalogue_of_25() {
    std::string s = " 1   2   2   0   0   3\r\n";
    s += fmt_line("(I2,I4)", 25, 3) + "Baustoffe\r\n";
    for (int32_t i = 1; i <= 25; ++i) {
        std::string text(95, ' ');
        const std::string density = "(" + std::to_string(400 + 100 * i) + ")";
        text.replace(12, density.size(), density);
        text.replace(41, 7, fmt_line("(F7.3)", 0.1f + 0.05f * static_cast<float>(i)));
        const std::string layer = "Baustoff " + std::to_string(i);
        text.replace(50, layer.size(), layer);
        text.replace(75, 16, "      5.     10.");
        s += "      " + text + "\r\n";
    }
    return s;
}

// A scratch folder as drive C: with the input mask file of the build
// (and a mask 14 in front), the catalogue in P1 on path-table entry 1, a
// 640 x 350 screen and the headless shell.
class ChoiceBench {
public:
    explicit ChoiceBench(const std::string& catalogue)
        : folder_(fs::temp_directory_path() / ("bench_kaloch_" + std::to_string(::getpid()))) {
        fs::create_directories(folder_ / "P1");
        std::string masks = slurp(fs::path(SKD_BUILD_DIR) / "seed" / "install" / "SKELDAU" / "P1W" / "KLNMAS.MSK");
        const std::size_t first = masks.find("\r\n#\r\n");
        ok_ = first != std::string::npos;
        if (ok_) masks.insert(first + 5, "   14 Schichten\r\n    0\r\n 0 0 1 80\r\nSchichten\r\n#\r\n");
        std::ofstream(folder_ / "TEST.MSK", std::ios::binary) << masks;
        std::ofstream(folder_ / "P1" / "KALOCH.$$$", std::ios::binary) << catalogue;
        dos_clear_drives();
        dos_set_drive('C', folder_);
        dos_set_current('C', "\\");
        set_path_entry(kKalochPathIndex, "C:\\P1\\");
        skd_mqw.reset();
        mskcom.reset();
        mpull.reset();
        lmpull_reset();
        kalo.reset();
        kalo.mask_file(1) = Text<12>("TEST.MSK");
        set_shell(&shell_);
        set_omnilib(&omni_);
        ok_ = ok_ && screen_setup_default(640, 350, 0) == 0;
        skd_mqw.mouse_switch = 1;
    }
    ~ChoiceBench() {
        remove_headless_events();
        set_shell(nullptr);
        set_omnilib(nullptr);
        set_path_entry(kKalochPathIndex, "");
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

private:
    fs::path folder_;
    HeadlessShell shell_;
    RecordingOmnilib omni_;
    bool ok_ = false;
};

// The catalogue's part of a visit of the material field on the group of 25:
// the path checked, the list read, every entry's shown text made.
void bench_material_list_of_25(benchmark::State& state) {
    Kaloch cat;
    if (Kaloch::from_bytes(catalogue_of_25(), cat) != 0) {
        state.SkipWithError("the catalogue cannot be read");
        return;
    }
    const KalochPath path{2, 0, 0, 3};
    std::vector<KalochItem> items;
    for (auto _ : state) {
        if (cat.check(path) != 0 || cat.list(3, 25, KalochKind::materials, items) != 0)
            state.SkipWithError("the list cannot be read");
        for (KalochItem& it : items) it.shown = kaloch_material_shown(it.text, "Rohdichte: ", "Lambda [W/mK]: ");
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["entries"] = static_cast<double>(items.size());
}
BENCHMARK(bench_material_list_of_25)->Unit(benchmark::kMicrosecond);

// The choice on a layer of the 25-material group: the catalogue read, the
// mask drawn, the four fields shown, the list of 25 opened at level 4 and
// the choice left with Escape.
void bench_choice_of_25(benchmark::State& state) {
    ChoiceBench bench(catalogue_of_25());
    if (!bench.ok()) {
        state.SkipWithError("the screen or the mask file is missing");
        return;
    }
    for (auto _ : state) {
        kalo.material_code(1, 1) = Text<27>(KALO::kEmptyMaterial);
        bench.script("key Esc");
        int32_t c = 1;
        int32_t layer = 1;
        int32_t code = 0;
        Kln1w1(c, layer, code);
        if (code != kln1w1_cancelled) state.SkipWithError("the choice did not end with Escape");
    }
}
BENCHMARK(bench_choice_of_25)->Unit(benchmark::kMicrosecond);

// The diffusion columns of 12 catalogue layers of the built catalogue,
// each refreshed from its material line: the catalogue opened, 24 values
// drawn.
void bench_diffusion_columns(benchmark::State& state) {
    ChoiceBench bench(slurp(kBuilt));
    Kaloch cat;
    if (!bench.ok() || Kaloch::open_file(kBuilt, cat) != 0) {
        state.SkipWithError("build the targets skd_kaloch_file and skd_seed_files");
        return;
    }
    int32_t j = 0;
    cat.walk([&](const KalochPath& p) {
        KalochMaterial m;
        if (cat.material(p.m, m) != 0) return true;
        ++j;
        Text<25> text;
        kaloch_take(p, m, kalo.material_code(1, j), text, kalo.layer_value(1, j, KALO::kLvLambda), kalo.vapour(1, j, 1),
                    kalo.vapour(1, j, 2));
        return j < KALO::kLayers;
    });
    kalo.layer_count(1) = j;
    for (auto _ : state) Kwpkat(1, j, 2, 8);
    state.counters["layers"] = static_cast<double>(j);
}
BENCHMARK(bench_diffusion_columns)->Unit(benchmark::kMicrosecond);

}  // namespace
