// The summer check's facade test over a full table: 49 components (every
// fifth a window), 99 facade rows in 33 facades of a window, a wall and a
// second window each; K2sfas for every facade, and the end checks that run
// it when the table is left.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "incl/kalo.h"
#include "programs/kalon1/kln2s.h"

namespace {

constexpr int32_t kComponents = 49;
constexpr int32_t kRows = 99;
constexpr int32_t kRowsPerFacade = 3;
constexpr int32_t kFacades = kRows / kRowsPerFacade;

void full_table() {
    kalo.reset();
    kalo.word(KALO::kWordComponents) = kComponents;
    for (int32_t c = 1; c <= kComponents; ++c) {
        const bool window = c % 5 == 1;
        kalo.type_bits(c) = KALO::type_bit(window ? KALO::kTypeTransparent : 1);
        kalo.layer_value(c, 1, KALO::kLvWindowG) = 0.5F + 0.01F * static_cast<float>(c % 7);
        kalo.comp_value(c, KALO::kRField) = 0.6F;
    }
    kalo.word(KALO::kWordFacades) = kRows;
    for (int32_t f = 1; f <= kRows; ++f) {
        const int32_t part = (f - 1) % kRowsPerFacade;
        kalo.facade_int(f, 1) = static_cast<int16_t>(part == 1 ? 2 + f % 40 : 1 + 5 * (f % 9));
        kalo.facade_int(f, 2) = static_cast<int16_t>((f - 1) / kRowsPerFacade + 1);
        kalo.facade_int(f, 3) = kFacadeGiven;
        kalo.facade_int(f, 4) = 1;
        kalo.facade_value(f, 3) = part == 1 ? 12.0F : 1.5F + 0.1F * static_cast<float>(f % 5);
    }
}

void BM_K2sfasOverAllFacades(benchmark::State& state) {
    full_table();
    for (auto _ : state) {
        int32_t passed = 0;
        for (int32_t facade = 1; facade <= kFacades; ++facade) passed += K2sfas(facade) ? 1 : 0;
        benchmark::DoNotOptimize(passed);
    }
}
BENCHMARK(BM_K2sfasOverAllFacades)->Unit(benchmark::kMicrosecond);

void BM_EndChecksOfAFullTable(benchmark::State& state) {
    full_table();
    for (auto _ : state) {
        FacadeEnd e = facade_end_checks();
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_EndChecksOfAFullTable)->Unit(benchmark::kMicrosecond);

}  // namespace
