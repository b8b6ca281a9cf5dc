// The material catalogue the build makes: opening it, reading the largest
// material list of a path with its shown texts (the list a visit of the
// material field reads), and the diffusion values of 12 catalogue layers
// (the lookups of the diffusion columns).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "programs/kalon1/kaloch.h"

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

}  // namespace
