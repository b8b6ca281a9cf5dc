// The area sheet on a full envelope (199 surfaces, 299 sheet rows): the
// write-back of the first surface's 13 rows as 1 row and back, which moves
// every later run twice, and insert and delete on a 13-row copy.
#include <benchmark/benchmark.h>

#include "incl/kalo.h"
#include "programs/kalon1/kln2f.h"

namespace {

// Surface 1 with 13 rows, surfaces 2..199 with 286 rows between them, the
// new surface 200 without rows.
void full_model() {
    kalo.reset();
    kalo.word(KALO::kWordSurfaces) = 199;
    int32_t first = 1;
    for (int32_t s = 1; s <= 200; ++s) {
        const int32_t rows = s == 1 ? 13 : (s <= 144 ? 2 : 0);
        kalo.surf_word(s, KALO::kSurfFirstRow) = first;
        kalo.surf_word(s, KALO::kSurfRows) = rows;
        first += rows;
    }
    for (int32_t a = 1; a < first; ++a) {
        kalo.area_kind(a) = 2;
        kalo.area_value(a, 1) = 2.0F;
        kalo.area_value(a, 2) = 3.0F;
        kalo.area_value(a, 3) = 1.0F;
        kalo.area_value(a, 4) = 6.0F;
    }
}

void BM_Kln2fWriteBackMovesTheLaterRuns(benchmark::State& state) {
    full_model();
    const SheetCopy thirteen = sheet_copy(kalo, 1);
    SheetCopy one = thirteen;
    while (one.m > 1) sheet_delete(one, one.m);
    for (auto _ : state) {
        sheet_write_back(kalo, 1, one);
        sheet_write_back(kalo, 1, thirteen);
        benchmark::DoNotOptimize(kalo.area_value(299, 4));
    }
    if (!surface_runs_ok(kalo) || sheet_rows_in_use(kalo) != 299) state.SkipWithError("runs broken");
}
BENCHMARK(BM_Kln2fWriteBackMovesTheLaterRuns)->Unit(benchmark::kMicrosecond);

void BM_Kln2fInsertAndDeleteOnThirteenRows(benchmark::State& state) {
    full_model();
    SheetCopy s = sheet_copy(kalo, 1);
    sheet_delete(s, 13);
    for (auto _ : state) {
        sheet_insert(kalo, 1, s, 1);
        sheet_delete(s, 1);
        benchmark::DoNotOptimize(s.m);
    }
}
BENCHMARK(BM_Kln2fInsertAndDeleteOnThirteenRows)->Unit(benchmark::kMicrosecond);

void BM_Kln2fRepairOfAFullModel(benchmark::State& state) {
    full_model();
    for (auto _ : state) benchmark::DoNotOptimize(repair_surface_runs(kalo));
}
BENCHMARK(BM_Kln2fRepairOfAFullModel)->Unit(benchmark::kMicrosecond);

}  // namespace
