// KALON2's result listing (Kaloa) alone on the full model: 50 components of
// 12 layers, all marked for the condensation check (half of them also at
// -15 C), 200 surfaces, 100 facade rows of the summer check; the listing and
// the form-sheet blocks on units in memory, the Glaser diagrams (when on)
// into the plan folder of a scratch drive.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "framework/files/pathtab.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "framework/project/handover.h"
#include "framework/screen/rdmsk.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/kalo.h"
#include "platform/win/dospath.h"
#include "programs/kalon2/kaloa.h"
#include "programs/thermal/klnb.h"

#include "full_model.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSeed = fs::path(SKD_BUILD_DIR) / "seed" / "install" / "SKELDAU";

void spit(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

bool attach_memory(int32_t unit) {
    std::unique_ptr<RecordFile> f;
    return RecordFile::open_memory({}, Form::Formatted, Access::Sequential, 0, f) == iostat::ok &&
           attach_unit(unit, std::move(f)) == iostat::ok;
}

void kaloa_full_model(benchmark::State& state) {
    const bool diagrams = state.range(0) == 1;
    const fs::path root = fs::temp_directory_path() / ("bench_kalon2_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "SKELDAU" / "W1" / "D1");
    dos_clear_drives();
    dos_set_drive('C', root);
    dos_set_current('C', "\\");
    set_path_entry(2, "C:\\SKELDAU\\W1\\D1\\");
    set_path_entry(4, "C:\\");
    set_path_entry(8, "C:\\");
    std::error_code ec;
    fs::copy_file(kSeed / "P1W" / "KLNAUS.MSK", root / "KLNAUS.MSK", ec);
    fs::copy_file(fs::path(SKD_SOURCE_DIR) / "data" / "BCONF", root / "bconf", ec);
    spit(root / "SKELDAU" / "cpr00000.000", "$NAME:             Haus\r\n$PFAD:             W1\\\r\n");
    spit(root / "arbi", "");
    compos.reset();
    compos.number = 1;
    compos.name = Text<16>("POSITION");
    if (handover_write(unit_handover, compos, 2) != 0) {
        state.SkipWithError("no hand-over file");
        return;
    }
    bench_model::full_model();
    for (int32_t c = 1; c <= KALO::kComponents; ++c) {
        kalo.cond_flags(c) = KALO::kCondResults | (c % 2 == 0 ? KALO::kCondSecondMode : 0);
    }
    kalo.word(KALO::kWordSummerDone) = 1;
    kalo.word(KALO::kWordPrintLast) = 1;
    kalo.word(33) = diagrams ? 1 : 0;
    for (int32_t f = 1; f <= KALO::kFacades; ++f) kalo.facade_int(f, 2) = static_cast<int16_t>(f / 10 + 1);
    Klnb();
    int32_t missing = 0;
    RdmskHooks reader;
    reader.wait_event = [&missing] { ++missing; };
    set_rdmsk_hooks(std::move(reader));
    constexpr int32_t kFormUnit = 30;
    std::size_t bytes = 0;
    for (auto _ : state) {
        compos.ints[0] = 0;
        if (!attach_memory(unit_list) || !attach_memory(kFormUnit)) {
            state.SkipWithError("no memory unit");
            break;
        }
        comdru.list_unit = unit_list;
        int32_t status = 0;
        Kaloa(unit_list, status, kFormUnit);
        bytes = find_unit(unit_list)->memory_bytes()->size();
        close_unit(unit_list);
        close_unit(kFormUnit);
        if (status != 0) {
            state.SkipWithError("listing failed");
            break;
        }
    }
    comdru.list_unit = comdru.default_list_unit;
    set_rdmsk_hooks({});
    close_all_units();
    dos_clear_drives();
    fs::remove_all(root, ec);
    if (missing != 0) state.SkipWithError("the print mask file lacks masks of the listing");
    state.counters["list_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(kaloa_full_model)->Arg(0)->Arg(1)->ArgName("diagrams")->Unit(benchmark::kMillisecond);

}  // namespace
