// One whole start of a program against a bare process start. The whole
// start is the project manager's "rzman start ROOT SKDSTART.EXE POSITION"
// (tools/rzman, tools/demo/skdstart.cpp): hand-over, start-up, take-over
// with the position lock, store, hand-back and chain, two processes in all,
// on a fresh copy of an installation made with rzman init, create, use and
// newpos in a temp folder. The bare start is /bin/true, spawned and waited
// for the same way. Two starts of the same executables that leave the work
// out show what the processes cost by themselves: the idle start is
// "rzman start ROOT RZMAN" (the manager's part without a hand-over, then a
// program of ours that ends at once), the start-up start is
// "rzman start ROOT SKDSTART.EXE" without a position (skdstart's start-up,
// then the end, since the hand-over file names no position). The counters
// x_bare, x_idle and x_startup give the whole start's ratio to each.
//
// The programs are taken from the build's bin folder beside this one (or
// $SKD_BIN_DIR).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "spawn.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench_spawn::bin_folder;
using bench_spawn::run;

double seconds_of(const std::vector<std::string>& args) {
    const auto t0 = Clock::now();
    run(args);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The median time of 41 runs of a command; prepare() before each, untimed.
template <typename Prepare>
double median_seconds(const std::vector<std::string>& args, Prepare prepare) {
    std::vector<double> t;
    for (int i = 0; i < 41; ++i) {
        prepare();
        t.push_back(seconds_of(args));
    }
    std::nth_element(t.begin(), t.begin() + 20, t.end());
    return t[20];
}

double bare_start() {
    return median_seconds({"/bin/true"}, [] {});
}

std::string rzman() { return (bin_folder() / "rzman").string(); }

// An installation with project 1 and position "WAND 1" of KALON1, kept as
// it was made; fresh() puts a copy of it in place for one start.
class Installation {
public:
    Installation() {
        std::string tmpl = (fs::temp_directory_path() / "skd-bench-start-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) return;
        base_ = tmpl;
        // The programs keep their settings and locks below the temp folder.
        ::setenv("XDG_CONFIG_HOME", (base_ / "config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (base_ / "run").c_str(), 1);
        // The start without a window, as the terminal sees it.
        ::setenv("SKD_SHELL", "terminal", 1);
        const fs::path made = base_ / "made";
        const std::string rz = rzman();
        ok_ = run({rz, "init", made.string()}) == 0 && run({rz, "create", made.string(), "1", "Haus"}) == 0 &&
              run({rz, "use", made.string(), "1"}) == 0 &&
              run({rz, "newpos", made.string(), "1", "WAND 1", "KALON1"}) == 0;
        made_ = made;
        root_ = base_ / "inst";
    }
    ~Installation() {
        std::error_code ec;
        if (!base_.empty()) fs::remove_all(base_, ec);
    }
    bool ok() const { return ok_; }
    const fs::path& root() const { return root_; }
    bool fresh() {
        std::error_code ec;
        fs::remove_all(root_, ec);
        fs::copy(made_, root_, fs::copy_options::recursive, ec);
        return !ec;
    }

private:
    fs::path base_, made_, root_;
    bool ok_ = false;
};

// The three starts on an installation: the whole one and the two that
// leave the work out.
std::vector<std::string> whole(const Installation& inst) {
    return {rzman(), "start", inst.root().string(), "SKDSTART.EXE", "WAND 1"};
}
std::vector<std::string> idle(const Installation& inst) { return {rzman(), "start", inst.root().string(), "RZMAN"}; }
std::vector<std::string> startup(const Installation& inst) {
    return {rzman(), "start", inst.root().string(), "SKDSTART.EXE"};
}

// Runs a start once for each iteration, each on a fresh installation; the
// mean time. ok: the exit status the start must end with (the two starts
// without work end as failures: nothing to do, no position).
template <typename Args>
double timed_starts(benchmark::State& state, Installation& inst, Args args, int ok) {
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool fresh = inst.fresh();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        const int st = run(args(inst));
        total += std::chrono::duration<double>(Clock::now() - t0).count();
        if (!fresh || st != ok) {
            state.SkipWithError("the start did not end as it should");
            break;
        }
    }
    return state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0;
}

void bare_process_start(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(run({"/bin/true"}));
}
BENCHMARK(bare_process_start)->Unit(benchmark::kMillisecond);

void idle_start(benchmark::State& state) {
    Installation inst;
    if (!inst.ok()) return state.SkipWithError("the installation could not be made");
    timed_starts(state, inst, idle, 1);
}
BENCHMARK(idle_start)->Unit(benchmark::kMillisecond)->Iterations(60);

void startup_start(benchmark::State& state) {
    Installation inst;
    if (!inst.ok()) return state.SkipWithError("the installation could not be made");
    timed_starts(state, inst, startup, 1);
}
BENCHMARK(startup_start)->Unit(benchmark::kMillisecond)->Iterations(60);

void whole_start(benchmark::State& state) {
    Installation inst;
    if (!inst.ok()) {
        state.SkipWithError("the installation could not be made (rzman init/create/use/newpos)");
        return;
    }
    const auto fresh = [&inst] { inst.fresh(); };
    const double bare = bare_start();
    const double idle_s = median_seconds(idle(inst), fresh);
    const double startup_s = median_seconds(startup(inst), fresh);
    const double mean = timed_starts(state, inst, whole, 0);
    if (mean > 0) {
        state.counters["x_bare"] = mean / bare;
        state.counters["x_idle"] = mean / idle_s;
        state.counters["x_startup"] = mean / startup_s;
    }
    state.counters["bare_ms"] = bare * 1000.0;
    state.counters["idle_ms"] = idle_s * 1000.0;
    state.counters["startup_ms"] = startup_s * 1000.0;
}
BENCHMARK(whole_start)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
