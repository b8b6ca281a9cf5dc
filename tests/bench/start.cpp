// One whole start of a program against a bare process start. The whole
// start is the project manager's "rzman start ROOT SKDSTART.EXE POSITION"
// (tools/rzman, tools/demo/skdstart.cpp): hand-over, start-up, take-over
// with the position lock, store, hand-back and chain, two processes in all,
// on a fresh copy of an installation made with rzman init, create, use and
// newpos in a temp folder. The bare start is /bin/true, spawned and waited
// for the same way. The counter x_bare gives the ratio of the two.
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

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path bin_folder() {
    if (const char* env = std::getenv("SKD_BIN_DIR"); env != nullptr && *env != '\0') return env;
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "bin";
}

// Runs a program with its output thrown away; its exit status, or -1.
int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int st = 0;
    if (::waitpid(pid, &st, 0) != pid || !WIFEXITED(st)) return -1;
    return WEXITSTATUS(st);
}

double seconds_of(const std::vector<std::string>& args) {
    const auto t0 = Clock::now();
    run(args);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The median time of a bare process start.
double bare_start() {
    std::vector<double> t;
    for (int i = 0; i < 41; ++i) t.push_back(seconds_of({"/bin/true"}));
    std::nth_element(t.begin(), t.begin() + 20, t.end());
    return t[20];
}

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
        const fs::path made = base_ / "made";
        const std::string rzman = (bin_folder() / "rzman").string();
        ok_ = run({rzman, "init", made.string()}) == 0 && run({rzman, "create", made.string(), "1", "Haus"}) == 0 &&
              run({rzman, "use", made.string(), "1"}) == 0 &&
              run({rzman, "newpos", made.string(), "1", "WAND 1", "KALON1"}) == 0;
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

void bare_process_start(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(run({"/bin/true"}));
}
BENCHMARK(bare_process_start)->Unit(benchmark::kMillisecond);

void whole_start(benchmark::State& state) {
    Installation inst;
    if (!inst.ok()) {
        state.SkipWithError("the installation could not be made (rzman init/create/use/newpos)");
        return;
    }
    const double bare = bare_start();
    const std::vector<std::string> start{(bin_folder() / "rzman").string(), "start", inst.root().string(),
                                         "SKDSTART.EXE", "WAND 1"};
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool fresh = inst.fresh();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        const int st = run(start);
        total += std::chrono::duration<double>(Clock::now() - t0).count();
        if (!fresh || st != 0) {
            state.SkipWithError("the start failed");
            break;
        }
    }
    if (state.iterations() > 0) state.counters["x_bare"] = total / static_cast<double>(state.iterations()) / bare;
    state.counters["bare_ms"] = bare * 1000.0;
}
BENCHMARK(whole_start)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
