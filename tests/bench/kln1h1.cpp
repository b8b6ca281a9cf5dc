// The check of a full component list (49 components: 12-layer walls and
// windows) and the window sums and limits of the simplified component
// method, the messages answered by a double that shows nothing.
#include <benchmark/benchmark.h>

#include "full_model.h"
#include "incl/kalo.h"
#include "programs/kalon1/kln1h1.h"

namespace {

constexpr int32_t kComponents = 49;

// Changes the model in two steps: every component up to the count gets the defined flag and the
// two climate temperatures, then only the windows are rewritten, so the others keep the layers
// full_model gave them.
void list_of_49() {
    bench_model::full_model();
    kalo.word(KALO::kWordComponents) = kComponents;
    kalo.word(KALO::kWordSimplified) = 1;
    for (int32_t c = 1; c <= kComponents; ++c) {
        kalo.kind_flags(c) |= KALO::kKindDefined;
        kalo.climate(c, KALO::kClimOutTemp) = -150;
        kalo.climate(c, KALO::kClimInTemp) = 200;
        if (!kalo.has_kind(c, KALO::kKindWindow)) continue;
        kalo.type_bits(c) = KALO::type_bit(KALO::kTypeTransparent);
        kalo.layer_count(c) = 1;
        // The area cycles through three values with the component number: 3 gives 2.0, 4 gives 3.0
        // and 5 gives 4.0.
        kalo.layer_value(c, 1, KALO::kLvWindowArea) = 2.0f + static_cast<float>(c % 3);
        kalo.comp_value(c, KALO::kRField) = 0.8f;
    }
}

// The callbacks hold told by reference, so the caller must reset the display before its counter
// goes out of scope.
void silent_display(int32_t& told) {
    Kln1h1Display& d = kln1h1_display();
    d.message = [&told](int32_t) { ++told; };
    d.prompt = [&told](int32_t, const ShownValue&) { ++told; };
    d.values = [&told](int32_t, const ShownValues&) { ++told; };
    d.window_detail = [&told](int32_t) { ++told; };
}

void BM_Kln1h1Fenmit(benchmark::State& state) {
    list_of_49();
    int32_t told = 0;
    silent_display(told);
    int32_t result = 0;
    // This untimed call proves that the list passes before anything is measured.
    Kln1h1(result);
    if (result != 0) {
        state.SkipWithError("the list does not pass the check");
        reset_kln1h1_display();
        return;
    }
    for (auto _ : state) {
        Kln1h1(result);
        Fenmit();
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(kalo.real(76));
    }
    // The added one stands for the call before the loop, whose messages told has counted too.
    state.counters["messages"] = static_cast<double>(told) / static_cast<double>(state.iterations() + 1);
    reset_kln1h1_display();
}
BENCHMARK(BM_Kln1h1Fenmit)->Unit(benchmark::kMicrosecond);

}  // namespace
