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

namespace {

constexpr int32_t kBenchUnit = 21;

std::string material_code(int density, int group, int number) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "   %5d     %2d%4d   0   0", density, group, number);
    return std::string(buf, 27);
}

// One layer of the 12-layer wall, listed from the heated side outwards.
struct Layer {
    const char* name;
    float d, lambda, mu1, mu2;
    int rho, group, number;
};

// A timber-frame wall with an installation layer and a double sheathing:
// vapour-tight enough on the outside to condense.
constexpr Layer kWall12[KALO::kLayers] = {
    {"gypsum board", 0.0125f, 0.21f, 8, 8, 900, 2, 25},
    {"gypsum board", 0.0125f, 0.21f, 8, 8, 900, 2, 25},
    {"mineral wool", 0.04f, 0.040f, 1, 1, 30, 5, 52},
    {"OSB board", 0.015f, 0.13f, 150, 200, 650, 4, 45},
    {"mineral wool", 0.06f, 0.040f, 1, 1, 30, 5, 52},
    {"mineral wool", 0.06f, 0.040f, 1, 1, 30, 5, 52},
    {"softwood stud zone", 0.02f, 0.13f, 40, 40, 500, 4, 44},
    {"wood-fibre board", 0.02f, 0.05f, 5, 10, 250, 4, 45},
    {"polystyrene EPS", 0.04f, 0.040f, 20, 100, 20, 6, 61},
    {"polystyrene EPS", 0.04f, 0.040f, 20, 100, 20, 6, 61},
    {"cement render", 0.01f, 1.40f, 15, 35, 2000, 1, 14},
    {"silicone coat", 0.002f, 0.70f, 500, 1000, 1400, 8, 82},
};

void layered_component(int32_t c) {
    kalo.kind_flags(c) = KALO::kKindWall;
    kalo.type_bits(c) = KALO::type_bit(1) | KALO::kTypeOrder;
    kalo.side_temp(c, 1) = 20;
    kalo.side_temp(c, 2) = -10;
    kalo.layer_count(c) = KALO::kLayers;
    float r = 0.0f;
    for (int32_t j = 1; j <= KALO::kLayers; ++j) {
        const Layer& l = kWall12[j - 1];
        kalo.layer_value(c, j, KALO::kLvLambda) = l.lambda;
        kalo.layer_value(c, j, KALO::kLvThickness) = l.d;
        kalo.layer_value(c, j, KALO::kLvR) = l.d / l.lambda;
        kalo.vapour(c, j, 1) = l.mu1;
        kalo.vapour(c, j, 2) = l.mu2;
        kalo.material_code(c, j).assign(material_code(l.rho, l.group, l.number));
        kalo.layer_text(c, j) = l.name;
        kalo.pattern(c, j) = static_cast<uint8_t>(j);
        r += l.d / l.lambda;
    }
    kalo.comp_value(c, KALO::kRsi) = 0.13f;
    kalo.comp_value(c, KALO::kR) = r;
    kalo.comp_value(c, KALO::kRse) = 0.04f;
    kalo.comp_value(c, KALO::kK) = 1.0f / (0.17f + r);
}

// Every table full: 50 components of 12 layers (every fifth one a window),
// 200 envelope surfaces of all types and orientations, 100 volume rows, 300
// area rows, 100 facades, all texts filled.
void full_model() {
    kalo.reset();
    Klndat();
    kalo.word(KALO::kWordComponents) = KALO::kComponents;
    kalo.word(KALO::kWordSurfaces) = KALO::kSurfaces;
    kalo.word(KALO::kWordVolumes) = KALO::kVolumes;
    kalo.word(KALO::kWordAreaRows) = KALO::kAreaRows;
    kalo.word(KALO::kWordFacades) = KALO::kFacades;
    kalo.word(KALO::kWordNormalTemps) = 1;
    kalo.word(KALO::kWordStatus) = KALO::kStatusVolume | KALO::kStatusEnvelope;
    kalo.word(KALO::kWordEvaluation) = 0x4;
    kalo.real(52) = 4200.0f;
    kalo.real(54) = 9000.0f;
    for (int32_t c = 1; c <= KALO::kComponents; ++c) {
        layered_component(c);
        kalo.comp_name(c).assign("component " + std::to_string(c));
        kalo.comp_text(c, 1).assign("first text of " + std::to_string(c));
        kalo.comp_text(c, 2).assign("second text of " + std::to_string(c));
        if (c % 5 == 0) {
            kalo.kind_flags(c) = KALO::kKindWindow;
            kalo.layer_value(c, 1, KALO::kLvWindowK) = 1.3f;
            kalo.layer_value(c, 1, KALO::kLvWindowG) = 0.6f;
            kalo.layer_value(c, 1, KALO::kLvWindowOrient) = static_cast<float>(c % 4);
            kalo.comp_value(c, KALO::kK) = 1.3f;
        }
    }
    for (int32_t s = 1; s <= KALO::kSurfaces; ++s) {
        const int32_t type = s % 10 + 1;
        const int32_t c = type == 5 ? 5 * (s % 10 + 1) : (s - 1) % KALO::kComponents + 1;
        kalo.surf_word(s, KALO::kSurfComponent) = c % 5 == 0 && type != 5 ? c - 1 : c;
        kalo.surf_word(s, KALO::kSurfType) = type;
        kalo.surf_word(s, KALO::kSurfClass) = s % 4 + 1;
        kalo.surf_word(s, KALO::kSurfOrient) = s % 9 + 1;
        kalo.surf_value(s, 1) = 5.0f + static_cast<float>(s % 37);
        kalo.surf_text(s).assign("surface " + std::to_string(s));
    }
    for (int32_t v = 1; v <= KALO::kVolumes; ++v) {
        for (int32_t k = 1; k <= KALO::kVolValues; ++k) kalo.vol_value(v, k) = static_cast<float>(v + k);
        kalo.vol_kind(v) = static_cast<uint8_t>(v % 3);
        kalo.vol_text(v).assign("volume " + std::to_string(v));
    }
    for (int32_t a = 1; a <= KALO::kAreaRows; ++a) {
        for (int32_t k = 1; k <= KALO::kAreaValues; ++k) kalo.area_value(a, k) = static_cast<float>(a * k);
        kalo.area_kind(a) = static_cast<uint8_t>(a % 4);
        kalo.area_text(a).assign("area row " + std::to_string(a));
    }
    for (int32_t f = 1; f <= KALO::kFacades; ++f) {
        kalo.facade_int(f, 1) = static_cast<int16_t>(f % KALO::kComponents + 1);
        for (int32_t k = 2; k <= KALO::kFacadeInts; ++k) kalo.facade_int(f, k) = static_cast<int16_t>(f + k);
        for (int32_t k = 1; k <= KALO::kFacadeValues; ++k) kalo.facade_value(f, k) = static_cast<float>(f) * 0.5f;
    }
}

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
