// KALON2 on the full model: 50 components of 12 layers, all marked for the
// condensation check (half of them also at -15 C), 200 surfaces, 100 facade
// rows of the summer check, diagrams on.
//
// whole_run: a whole KALON2 run headless, from the spawn to its end after
// the chain into a stand-in that ends at once (bench_kalon2_idle, as the
// editor "redak32"), on a fresh copy of an installation whose position holds
// the full model; against the spawn of bench_kalon2_idle, a program linked
// as KALON2 is that ends at once (counter x_idle).
// The parts of the run in process: load (the work file read and balanced),
// glaser (the condensation calculation of the 50 components), and Kaloa
// (the result listing and the form-sheet blocks on units in memory; the
// Glaser diagrams, when on, into the plan folder of a scratch drive).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
#include "programs/kalon2/kalo2.h"
#include "programs/kalon2/kaloa.h"
#include "programs/kalon2/kaloa_cond.h"
#include "programs/thermal/klnb.h"
#include "programs/thermal/workfile.h"

#include "full_model.h"
#include "spawn.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kSeed = fs::path(SKD_BUILD_DIR) / "seed" / "install" / "SKELDAU";

void spit(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

bool attach_memory(int32_t unit) {
    std::unique_ptr<RecordFile> f;
    return RecordFile::open_memory({}, Form::Formatted, Access::Sequential, 0, f) == iostat::ok &&
           attach_unit(unit, std::move(f)) == iostat::ok;
}

// KALO the full model, every component marked for the condensation check
// (every second one also at -15 C), with the summer check's facades.
void full_position(bool diagrams) {
    bench_model::full_model();
    for (int32_t c = 1; c <= KALO::kComponents; ++c) {
        kalo.cond_flags(c) = KALO::kCondResults | (c % 2 == 0 ? KALO::kCondSecondMode : 0);
    }
    kalo.word(KALO::kWordSummerDone) = 1;
    kalo.word(KALO::kWordPrintLast) = 1;
    kalo.word(33) = diagrams ? 1 : 0;
    for (int32_t f = 1; f <= KALO::kFacades; ++f) kalo.facade_int(f, 2) = static_cast<int16_t>(f / 10 + 1);
    Klnb();
}

// A scratch drive C with the print masks, the screen configuration, the
// plan folder and a hand-over file, and KALO the full model marked as the
// benchmarks run it; removed at the end.
class Drive {
public:
    explicit Drive(bool diagrams) : root_(fs::temp_directory_path() / ("bench_kalon2_" + std::to_string(::getpid()))) {
        fs::remove_all(root_);
        fs::create_directories(root_ / "SKELDAU" / "W1" / "D1");
        dos_clear_drives();
        dos_set_drive('C', root_);
        dos_set_current('C', "\\");
        set_path_entry(2, "C:\\SKELDAU\\W1\\D1\\");
        set_path_entry(4, "C:\\");
        set_path_entry(8, "C:\\");
        std::error_code ec;
        fs::copy_file(kSeed / "P1W" / "KLNAUS.MSK", root_ / "KLNAUS.MSK", ec);
        fs::copy_file(fs::path(SKD_SOURCE_DIR) / "data" / "BCONF", root_ / "bconf", ec);
        spit(root_ / "SKELDAU" / "cpr00000.000", "$NAME:             Haus\r\n$PFAD:             W1\\\r\n");
        spit(root_ / "arbi", "");
        compos.reset();
        compos.number = 1;
        compos.name = Text<16>("POSITION");
        ok_ = handover_write(unit_handover, compos, 2) == 0;
        full_position(diagrams);
    }
    ~Drive() {
        close_all_units();
        dos_clear_drives();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    bool ok() const { return ok_; }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
    bool ok_ = false;
};

void kaloa_full_model(benchmark::State& state) {
    const bool diagrams = state.range(0) == 1;
    Drive drive(diagrams);
    if (!drive.ok()) {
        state.SkipWithError("no hand-over file");
        return;
    }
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
    if (missing != 0) state.SkipWithError("the print mask file lacks masks of the listing");
    state.counters["list_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(kaloa_full_model)->Arg(0)->Arg(1)->ArgName("diagrams")->Unit(benchmark::kMillisecond);

// The work file of the full model read and balanced, as the run loads it.
void load_full_position(benchmark::State& state) {
    Drive drive(true);
    int32_t status = 0;
    if (open_unit(unit_step_files, drive.root() / "ARB1", OpenStatus::Unknown, Form::Unformatted, Access::Sequential,
                  0) != 0) {
        state.SkipWithError("no work file");
        return;
    }
    Klns(unit_step_files, status);
    close_unit(unit_step_files);
    for (auto _ : state) {
        kalon2_load(status);
        if (status != 0) {
            state.SkipWithError("the work file was refused");
            break;
        }
    }
}
BENCHMARK(load_full_position)->Unit(benchmark::kMillisecond);

// The condensation calculation of every component as the listing runs it.
void glaser_passes(benchmark::State& state) {
    Drive drive(true);
    for (auto _ : state) {
        for (int32_t c = 1; c <= KALO::kComponents; ++c) condensation_calculation(c);
    }
}
BENCHMARK(glaser_passes)->Unit(benchmark::kMillisecond);

// ---- the whole run ------------------------------------------------------------

using bench_spawn::bin_folder;
using bench_spawn::own_folder;
using bench_spawn::run;

// An installation whose position "VOLL" holds the full model as its data
// file 001, with a program folder of KALON2 and the stand-in as the editor,
// taken over once by the manager (so the hand-over file names the
// position); fresh() puts a copy of it in place for one run.
class Installation {
public:
    Installation() {
        std::string tmpl = (fs::temp_directory_path() / "skd-bench-kalon2-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) return;
        base_ = tmpl;
        const fs::path programs = base_ / "programs";
        fs::create_directories(programs);
        std::error_code ec;
        fs::create_symlink(bin_folder() / "kalon2", programs / "kalon2", ec);
        fs::create_symlink(own_folder() / "bench_kalon2_idle", programs / "redak32", ec);
        for (const auto& [name, value] :
             {std::pair{"XDG_CONFIG_HOME", (base_ / "config").string()}, {"XDG_RUNTIME_DIR", (base_ / "run").string()},
              {"SKD_SHELL", std::string("headless")}, {"SKD_SCRIPT", (base_ / "script.txt").string()},
              {"SKD_PROGRAM_DIR", programs.string()}})
            ::setenv(name, value.c_str(), 1);
        spit(base_ / "script.txt", "");
        made_ = base_ / "made";
        root_ = base_ / "inst";
        const std::string rz = (bin_folder() / "rzman").string(), made = made_.string();
        if (run({rz, "init", made}) != 0 || run({rz, "create", made, "1", "Haus"}) != 0 ||
            run({rz, "use", made, "1"}) != 0 || run({rz, "newpos", made, "1", "VOLL", "KALON1"}) != 0)
            return;
        // The full model as the position's data file 001.
        full_position(true);
        int32_t status = 0;
        if (open_unit(unit_step_files, made_ / "SKELDAU" / "W1" / "D1" / "dat0001.001", OpenStatus::Unknown,
                      Form::Unformatted, Access::Sequential, 0) != 0)
            return;
        Klns(unit_step_files, status);
        close_unit(unit_step_files);
        // The manager's take-over writes the hand-over file; the run it
        // starts makes the listing once.
        ok_ = status == 0 && run({rz, "start", made, "KALON2.EXE", "VOLL"}) == 0;
        ::setenv("SKD_ROOT", root_.c_str(), 1);
    }
    ~Installation() {
        ::unsetenv("SKD_ROOT");
        std::error_code ec;
        if (!base_.empty()) fs::remove_all(base_, ec);
    }
    bool ok() const { return ok_; }
    bool fresh() {
        std::error_code ec;
        fs::remove_all(root_, ec);
        fs::copy(made_, root_, fs::copy_options::recursive, ec);
        return !ec;
    }
    const fs::path& root() const { return root_; }

private:
    fs::path base_, made_, root_;
    bool ok_ = false;
};

// The mean time of the runs of a program, each on a fresh installation and
// each ending with 0.
double timed_runs(benchmark::State& state, Installation& inst, const std::vector<std::string>& args) {
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool fresh = inst.fresh();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        const int st = run(args);
        total += std::chrono::duration<double>(Clock::now() - t0).count();
        if (!fresh || st != 0) {
            state.SkipWithError("the run did not end with 0");
            break;
        }
    }
    return state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0;
}

double median_idle_seconds() {
    std::vector<double> t;
    for (int i = 0; i < 41; ++i) {
        const auto t0 = Clock::now();
        run({(own_folder() / "bench_kalon2_idle").string()});
        t.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    std::nth_element(t.begin(), t.begin() + 20, t.end());
    return t[20];
}

void idle_spawn(benchmark::State& state) {
    const std::string idle = (own_folder() / "bench_kalon2_idle").string();
    for (auto _ : state) {
        if (run({idle}) != 0) {
            state.SkipWithError("the idle program did not end with 0");
            break;
        }
    }
}
BENCHMARK(idle_spawn)->Unit(benchmark::kMillisecond);

void whole_run(benchmark::State& state) {
    Installation inst;
    if (!inst.ok()) {
        state.SkipWithError("the installation could not be made (rzman init/create/use/newpos, the first run)");
        return;
    }
    const double idle = median_idle_seconds();
    const double mean = timed_runs(state, inst, {(bin_folder() / "kalon2").string()});
    std::error_code ec;
    const fs::path plan = inst.root() / "SKELDAU" / "W1" / "D1";
    state.counters["list_bytes"] = static_cast<double>(fs::file_size(plan / "dat0001.003", ec));
    state.counters["drawings"] = static_cast<double>(
        std::count_if(fs::directory_iterator(plan, ec), fs::directory_iterator(), [](const fs::directory_entry& e) {
            const std::string x = e.path().extension().string();
            return x.size() == 4 && x >= ".101" && x <= ".299";
        }));
    state.counters["idle_ms"] = idle * 1000.0;
    if (mean > 0 && idle > 0) state.counters["x_idle"] = mean / idle;
}
BENCHMARK(whole_run)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
