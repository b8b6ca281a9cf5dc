// KALON1 on full-size input: the input-data listing (Kaloi) of the full
// model (50 components of 12 layers, 200 surfaces, 300 area rows, 100
// volume rows) stored as the work file and listed through the print mask
// file the build makes; the search list of a full plan (Posopn with "*"
// over 200 positions) and the search for a free position (Possr mode 1
// over all 10 pages); and the conversion of a catalogue of 10,000 records
// of the old layout (Ttkonv).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "framework/files/openan.h"
#include "framework/files/pathtab.h"
#include "framework/files/units.h"
#include "framework/project/plan.h"
#include "framework/screen/rdmsk.h"
#include "incl/commal.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/kalo.h"
#include "incl/skd_pos.h"
#include "platform/win/dospath.h"
#include "programs/thermal_screen/kaloi.h"
#include "programs/kalon1/possr.h"
#include "programs/kalon1/posss.h"
#include "programs/thermal/ttkonv.h"
#include "programs/thermal/workfile.h"

#include "full_model.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSeed = fs::path(SKD_BUILD_DIR) / "seed" / "install" / "SKELDAU";

void spit(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A scratch folder as drive C:, its root the current folder and the work
// folder (path-table entry 4) and the plan folder (entry 2).
class BenchDrive {
public:
    explicit BenchDrive(const char* what)
        : root_(fs::temp_directory_path() / ("bench_kalon1_" + std::string(what) + "_" + std::to_string(::getpid()))) {
        fs::remove_all(root_);
        fs::create_directories(root_);
        dos_clear_drives();
        dos_set_drive('C', root_);
        dos_set_current('C', "\\");
        Pfads(2, 3, Text<80>("C:\\"));
        Pfads(4, 3, Text<80>("C:\\"));
    }
    ~BenchDrive() {
        close_all_units();
        dos_clear_drives();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

void listing_full_model(benchmark::State& state) {
    BenchDrive drive("listing");
    std::error_code ec;
    fs::copy_file(kSeed / "P1W" / "KLNAUS.MSK", drive.root() / "KLNAUS.MSK", ec);
    if (ec) {
        state.SkipWithError("no print mask file in the build's seed tree");
        return;
    }
    compos.reset();
    commal.program_number = Text<5>("Q.407");
    bench_model::full_model();
    int32_t flag = 0, status = 0;
    Openan(unit_step_files, flag, 4, "ARB1", open_unknown, form_unformatted, access_sequential, 0, 4, 0);
    Klns(unit_step_files, status);
    Closan(unit_step_files, flag);
    if (status != 0) {
        state.SkipWithError("work file not written");
        return;
    }
    const fs::path list = drive.root() / "liste";
    // A mask the listing asks for and does not find waits for a key.
    int32_t missing = 0;
    RdmskHooks reader;
    reader.wait_event = [&missing] { ++missing; };
    set_rdmsk_hooks(std::move(reader));
    for (auto _ : state) {
        comdru.list_unit = unit_list;
        fs::remove(list, ec);
        status = open_unit(unit_list, list, OpenStatus::Unknown, Form::Formatted, Access::Sequential, 0);
        if (status == 0) Kaloi(0, status);
        close_unit(unit_list);
        if (status != 0) {
            state.SkipWithError("listing failed");
            break;
        }
    }
    comdru.list_unit = comdru.default_list_unit;
    set_rdmsk_hooks({});
    if (missing != 0) state.SkipWithError("the print mask file lacks masks of the listing");
    const auto bytes = fs::file_size(list, ec);
    state.counters["list_bytes"] = ec ? 0.0 : static_cast<double>(bytes);
}
BENCHMARK(listing_full_model)->Unit(benchmark::kMillisecond);

// A plan of 200 positions "HAUS 1" to "HAUS 200" of type Q.407 with data
// file 001, loaded as the menu holds it (slot 2); the last position free
// for the search of a free one.
class FullPlan : public BenchDrive {
public:
    explicit FullPlan(const char* what) : BenchDrive(what) {
        std::string plan;
        for (int32_t n = 1; n <= 200; ++n) {
            std::string r(400, ' ');
            r.replace(0, 20, "10000000000000000000");
            r.replace(90, 5, "    0");
            r.replace(195, 19, "01/02/2024 08:00:00");
            r.replace(220, 19, "03/04/2024 09:00:00");
            if (n < 200) {
                const std::string name = "HAUS " + std::to_string(n);
                r.replace(345, name.size(), name);
                r.replace(361, 5, "Q.407");
            }
            plan += r;
        }
        spit(root() / "PLANN", plan);
        skd_pos.reset();
        posss_reset();
        Plnini();
        ok_ = Plnlad(2) == 0;
    }
    ~FullPlan() {
        Plnfre(2);
        posss_reset();
    }
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

void search_list_full_plan(benchmark::State& state) {
    FullPlan plan("posopn");
    if (!plan.ok()) {
        state.SkipWithError("plan not loaded");
        return;
    }
    int32_t count = 0;
    for (auto _ : state) {
        int32_t built = 0;  // a new build each time
        Posopn(Text<5>("Q.407"), Text<16>("*"), built, count, 5, 0);
        benchmark::DoNotOptimize(count);
    }
    close_unit(kSearchListUnit);
    state.counters["listed"] = count;
    if (count != 199) state.SkipWithError("the list misses positions");
}
BENCHMARK(search_list_full_plan)->Unit(benchmark::kMicrosecond);

void free_position_full_plan(benchmark::State& state) {
    FullPlan plan("possr");
    if (!plan.ok()) {
        state.SkipWithError("plan not loaded");
        return;
    }
    const AcceptedTypes types{"Q.407", "Q.407", "Q.407", "Q.407", "Q.407"};
    int32_t count = 0, result = -1, number = 0, index = 0;
    Text<5> type;
    for (auto _ : state) {
        Possr(unit_plan, kPlanPages, 1, count, result, number, type, Text<16>("NEU"), index, types);
        benchmark::DoNotOptimize(number);
    }
    state.counters["free"] = count;
    if (result != possr_found || number != 200) state.SkipWithError("the free position was not found");
}
BENCHMARK(free_position_full_plan)->Unit(benchmark::kMicrosecond);

// A catalogue of the old layout: record 1 marked "0000000".
std::string old_catalogue(int32_t records) {
    std::string all;
    for (int32_t n = 1; n <= records; ++n) {
        std::string r = "Schicht " + std::to_string(n);
        r.resize(25, ' ');
        r += std::string(16, '\x01');
        r += "Mauerwerk";
        r.resize(68, ' ');
        r += 'K';
        r += n == 1 ? "0000000" : "       ";
        all += r;
    }
    return all;
}

void convert_catalogue_10000(benchmark::State& state) {
    BenchDrive drive("ttkonv");
    fs::create_directories(drive.root() / "P14");
    const std::string old = old_catalogue(10000);
    const fs::path file = drive.root() / "P14" / "KLND2.$$$";
    for (auto _ : state) {
        state.PauseTiming();
        spit(file, old);
        state.ResumeTiming();
        if (Ttkonv("C:\\P14\\KLND2.$$$") != 0) {
            state.SkipWithError("conversion failed");
            break;
        }
    }
    std::error_code ec;
    const auto bytes = fs::file_size(file, ec);
    if (ec || bytes != 10000u * kCatalogueRecord) state.SkipWithError("the catalogue was not converted");
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(convert_catalogue_10000)->Unit(benchmark::kMillisecond);

}  // namespace
