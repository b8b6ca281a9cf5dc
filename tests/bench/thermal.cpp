// The thermal core on full-size input: the heat-demand balance of an
// envelope of 200 surfaces over 50 components, the Glaser calculation of a
// 12-layer component (13 combinations of the diffusion-resistance factors),
// its Glaser diagram on a 1280 x 1024 screen and into a drawing file, and a
// full version-12 work file written and read back through a unit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "framework/files/pathtab.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "framework/screen/lmscreen.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/kalo.h"
#include "incl/klntau.h"
#include "incl/metcom.h"
#include "platform/qwin/screen.h"
#include "platform/win/dospath.h"
#include "programs/thermal_screen/kln1tw.h"
#include "programs/thermal/klnb.h"
#include "programs/thermal/tau.h"
#include "programs/thermal/workfile.h"

#include "full_model.h"

namespace {

using bench_model::full_model;
using bench_model::layered_component;

constexpr int32_t kBenchUnit = 21;

void balance_full_envelope(benchmark::State& state) {
    full_model();
    for (auto _ : state) {
        Klnb();
        // A copy: DoNotOptimize may pass a float through an integer register.
        float q_h = kalo.real(60);
        benchmark::DoNotOptimize(q_h);
    }
    state.SetItemsProcessed(state.iterations() * KALO::kSurfaces);
    state.counters["Q_H"] = kalo.real(60);
    state.counters["Q_T"] = kalo.real(55);
}
BENCHMARK(balance_full_envelope);

void glaser_12_layers(benchmark::State& state) {
    kalo.reset();
    klntau.reset();
    kalo.word(KALO::kWordNormalTemps) = 1;
    layered_component(1);
    for (auto _ : state) {
        Tpklim(1, 0);
        Tau(1, 0);
        float wt = klntau.WT1;
        benchmark::DoNotOptimize(wt);
    }
    state.SetItemsProcessed(state.iterations() * (KALO::kLayers + 1));  // combinations
    state.SetLabel(std::string("case ") + klntau.FALL);
    state.counters["WT"] = klntau.WT1 + klntau.WT2;
}
BENCHMARK(glaser_12_layers)->Unit(benchmark::kMicrosecond);

// A work folder for the diagram: the screen configuration of the build for
// a 1280 x 1024 screen (the window values and their aspect factor), the
// stroke font, and the plan folder the drawing files go to; drive C: is
// mapped to it and made current.
class DiagramFolder {
public:
    DiagramFolder() : folder_(std::filesystem::temp_directory_path() / ("bench_diagram_" + std::to_string(::getpid()))) {
        namespace fs = std::filesystem;
        const fs::path build(SKD_BUILD_DIR);
        fs::create_directories(folder_);
        std::ifstream in(build / "seed" / "BCONF", std::ios::binary);
        std::ostringstream out;
        std::string line;
        for (int32_t n = 1; std::getline(in, line); ++n) {
            if (n == 3) line = "0 1023 1279 0\r";
            if (n == 4) line = "   1.067\r";  // 1024 / 1280 of a 4:3 screen
            out << line << '\n';
        }
        std::ofstream(folder_ / "BCONF", std::ios::binary) << out.str();
        std::error_code ec;
        fs::copy_file(build / "seed" / "install" / "SKELDAU" / "P1W" / "ZGRA.DAT", folder_ / "ZGRA.DAT",
                      fs::copy_options::overwrite_existing, ec);
        ok_ = !ec && in.eof();
        dos_clear_drives();
        dos_set_drive('C', folder_);
        dos_set_current('C', "\\");
        set_path_entry(2, "C:\\");
        set_path_entry(8, "C:\\");
        comdru.reset();
        compos.reset();
        compos.number = 1;
        metcom.reset();
        kalo.reset();
        klntau.reset();
        kalo.word(KALO::kWordNormalTemps) = 1;
        layered_component(1);
        Tpklim(1, 0);
        Tau(1, 0);
    }
    ~DiagramFolder() {
        close_all_units();
        dos_clear_drives();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    bool ok() const { return ok_; }

private:
    std::filesystem::path folder_;
    bool ok_ = false;
};

void glaser_diagram_screen(benchmark::State& state) {
    DiagramFolder folder;
    if (!folder.ok() || screen_setup_default(1280, 1024, 4) != 0) {
        state.SkipWithError("no work folder or screen");
        return;
    }
    for (auto _ : state) {
        const int32_t period = 1, screen = 1;
        Kln1tw(period, screen);
    }
    state.SetLabel(std::string("case ") + klntau.FALL + ", 12 layers, 1280 x 1024");
    screen_destroy();
}
BENCHMARK(glaser_diagram_screen)->Unit(benchmark::kMillisecond);

void glaser_diagram_file(benchmark::State& state) {
    DiagramFolder folder;
    if (!folder.ok()) {
        state.SkipWithError("no work folder");
        return;
    }
    for (auto _ : state) {
        compos.ints[0] = 0;  // the same drawing file each time
        comdru.list_unit = comdru.default_list_unit;
        const int32_t period = 1, file = 2;
        Kln1tw(period, file);
    }
    state.SetLabel(std::string("case ") + klntau.FALL + ", 12 layers");
}
BENCHMARK(glaser_diagram_file)->Unit(benchmark::kMillisecond);

// Klns then Klnl on one unit: written, rewound, read back.
void workfile_round_trip(benchmark::State& state, bool in_memory) {
    full_model();
    const auto path =
        std::filesystem::temp_directory_path() / ("bench_arb1_" + std::to_string(::getpid()));
    std::size_t bytes = 0;
    for (auto _ : state) {
        int32_t status = 0;
        if (in_memory) {
            std::unique_ptr<RecordFile> f;
            status = RecordFile::open_memory({}, Form::Unformatted, Access::Sequential, 0, f);
            if (status == 0) status = attach_unit(kBenchUnit, std::move(f));
        } else {
            status = open_unit(kBenchUnit, path, OpenStatus::Unknown, Form::Unformatted, Access::Sequential, 0);
        }
        if (status == 0) Klns(kBenchUnit, status);
        RecordFile* file = find_unit(kBenchUnit);
        if (status == 0 && file != nullptr) status = file->rewind();
        if (status == 0 && in_memory) bytes = file->memory_bytes()->size();
        if (status == 0) Klnl(kBenchUnit, status);
        close_unit(kBenchUnit);
        if (status != 0) {
            state.SkipWithError("work file round trip failed");
            break;
        }
    }
    if (!in_memory) {
        std::error_code ec;
        bytes = static_cast<std::size_t>(std::filesystem::file_size(path, ec));
        std::filesystem::remove(path, ec);
    }
    state.SetBytesProcessed(state.iterations() * 2 * static_cast<int64_t>(bytes));
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(workfile_round_trip, memory, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(workfile_round_trip, temp_file, false)->Unit(benchmark::kMicrosecond);

}  // namespace
