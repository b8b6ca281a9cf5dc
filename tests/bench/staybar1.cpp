// STAYBAR1: lookups in a keyword file of 1500 lines (100 keys in file order
// and in reverse), the number picture, the update of an "ARB1." of 100 lines
// with two bound loads, and the listing of 20 fields with the export.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/files/pathtab.h"
#include "framework/files/units.h"
#include "framework/loadtransfer/loadbind.h"
#include "incl/arbcom.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/loadbind.h"
#include "incl/stayba.h"
#include "platform/win/dospath.h"
#include "programs/staybar1/arb_io.h"
#include "programs/staybar1/staybar4.h"
#include "programs/staybar1/staybara.h"
#include "programs/staybar1/using.h"

namespace {

namespace fs = std::filesystem;

// The temporary stream is destroyed at the end of the statement, so the file is flushed and closed
// before a benchmark reads it. Binary mode keeps the CR LF pairs as written, and an existing file
// is replaced.
void spit(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes; }

// A scratch drive C: whose root is the current folder and the plan folder.
class BenchDrive {
public:
    explicit BenchDrive(const char* what)
        : root_(fs::temp_directory_path() / ("bench_staybar1_" + std::string(what) + "_" + std::to_string(::getpid()))) {
        // Clears what an earlier process with the same id may have left, so the drive starts
        // empty.
        fs::remove_all(root_);
        fs::create_directories(root_);
        dos_clear_drives();
        dos_set_drive('C', root_);
        dos_set_current('C', "\\");
        set_path_entry(2, "C:\\");
        set_path_entry(4, "C:\\");
    }
    ~BenchDrive() {
        // Units still open on files of this folder are closed before the drive mapping and the
        // folder go.
        close_all_units();
        dos_clear_drives();
        fs::remove_all(root_);
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

std::string result_file() {
    std::string s;
    for (int i = 1; i <= 1500; ++i) {
        std::string key = i % 15 == 0 ? "k" + std::to_string(i / 15) : "x" + std::to_string(i);
        key.resize(9, ' ');
        s += key + "=    1.500\r\n";
    }
    return s;
}

// Both orders use the same file and the same 100 keys, so a difference in time comes from the
// order of the lookups alone. Arb3_io and Arb3clo stand inside the timed loop and count towards
// the result.
void lookups(benchmark::State& state, bool reverse) {
    BenchDrive drive(reverse ? "reverse" : "order");
    spit(drive.root() / "ARB3", result_file());
    std::vector<std::string> keys;
    for (int i = 1; i <= 100; ++i) keys.push_back("k" + std::to_string(i));
    if (reverse) std::reverse(keys.begin(), keys.end());
    for (auto _ : state) {
        int32_t flag = 0;
        Arb3_io(flag);
        float sum = 0;
        for (const std::string& k : keys) {
            int32_t st = 0;
            // The key goes in without padding, with its own length: "k1" and 2, though the file
            // holds it padded to 9. Summing the values gives the compiler a result that it must
            // keep.
            sum += Arb3rea(static_cast<int32_t>(k.size()), k, st);
        }
        benchmark::DoNotOptimize(sum);
        Arb3clo(flag);
    }
}

void BM_HundredLookupsInFileOrder(benchmark::State& state) { lookups(state, false); }
void BM_HundredLookupsInReverseOrder(benchmark::State& state) { lookups(state, true); }

void BM_NumberPicture(benchmark::State& state) {
    const Text<80> line("Auflagerkraft                      V1  = ####.###  kN");
    float v = 12.345F;
    for (auto _ : state) {
        // Each pass takes a fresh copy, so using_ always starts from the line with its ####
        // picture and not from the result of the pass before. The copy is part of the measured
        // time.
        Text<80> l = line;
        using_(66, l, v);
        benchmark::DoNotOptimize(l);
        // The value moves a little each pass, so the same number is not formatted over and over.
        v += 0.001F;
    }
}

void BM_InputWithTwoBoundLoads(benchmark::State& state) {
    BenchDrive drive("arb1");
    compos.reset();
    compos.number = 7;
    Lwbind(1, 1, 2, 2);
    // Fills two records in place through the reference: (1, 1, 2) gets reference -1 and fixed
    // value 2.5, (1, 2, 1) gets reference -2 and fixed value 5.0.
    for (const auto& [j, k] : {std::pair{1, 2}, {2, 1}}) {
        BindRecord& r = loadbind_area.record[loadbind_area.index(1, j, k)];
        r.reference = -j;
        r.factor = 1.0;
        r.fixed_value = 2.5 * j;
    }
    Lwsich(1);
    std::string input = "Myd      =    0.000\r\nNd       =    0.000\r\n";
    // With the two lines above, these 98 make up the 100 lines of the input.
    for (int i = 0; i < 98; ++i) input += "z" + std::to_string(i) + "= " + std::string(40, 'v') + "\r\n";
    for (auto _ : state) {
        // arb1_vor updates ARB1, so the file is put back before each pass, with the clock stopped;
        // otherwise later passes would work on input already updated.
        state.PauseTiming();
        spit(drive.root() / "ARB1", input);
        state.ResumeTiming();
        int32_t status = 0;
        arb1_vor(status);
        if (status != 0) state.SkipWithError("arb1_vor failed");
    }
}

void BM_ListingOfTwentyFields(benchmark::State& state) {
    BenchDrive drive("listing");
    // The work folder C:\P1W\ is current; the print masks lie above it.
    const fs::path here = drive.root() / "P1W";
    fs::create_directories(here);
    dos_set_current('C', "\\P1W\\");
    fs::copy_file(fs::path(SKD_BUILD_DIR) / "seed/install/SKELDAU/P1W/STAYBARA.MSK", here / "STAYBARA.MSK");
    fs::copy_file(fs::path(SKD_BUILD_DIR) / "seed/install/SKELDAU/DRURZ.MSK", drive.root() / "DRURZ.MSK");
    // The screen configuration the drawings' plot start reads.
    std::error_code ec;
    // The error code form turns a missing BCONF into a skipped benchmark; the two copies above
    // throw instead.
    fs::copy_file(fs::path(SKD_BUILD_DIR) / "seed" / "BCONF", here / "BCONF", ec);
    if (ec) {
        state.SkipWithError("no screen configuration in the build's seed");
        return;
    }
    compos.reset();
    compos.number = 7;
    std::string a = "a        = ", rods = "ZgStb_A  = ", tubes = "Rohr_Str = ";
    // Builds comma-separated lists of number:value pairs, such as "1:1.00,2:1.00". The tubes run
    // to 21 and the other two lists to 20, because 20 fields in a row have 21 edges.
    for (int i = 1; i <= 21; ++i) {
        const std::string sep = i > 1 ? "," : "";
        if (i <= 20) a += sep + std::to_string(i) + ":1.00";
        if (i <= 20) rods += sep + std::to_string(i) + ":3.0";
        tubes += sep + std::to_string(i) + ":60.3x4.0";
    }
    // Both ARB files go into P1W, the current folder here, and not into the drive's root as in the
    // other benchmarks.
    spit(here / "ARB1", "m        =   20.000\r\nzz       =    2.000\r\nnR       =    1.000\r\n"
                        "h        =    3.000\r\nw        =    4.000\r\ngm       =    1.100\r\n" + a + "\r\n"
                                "Dim      =    2.000\r\nZug      =    1.000\r\n" + tubes + "\r\n" + rods + "\r\n");
    std::string r = "BeginError\r\nEndError\r\nqs       =    0.100\r\ndq       =    0.100\r\nq2       =    4.200\r\n"
                    "V1       =   42.000\r\nV2       =   46.200\r\nVw2      =   44.000\r\n";
    // The results follow the same counts as the input: D, Rohr and Feld entries run to 21, the Z,
    // ZgStb and Fs entries to 20. A change in the number of fields has to be made in all these
    // loops and in the lists of ARB1.
    for (int j = 1; j <= 21; ++j) {
        const std::string n = std::to_string(j);
        r += "D[" + n + "]= 40.0\r\nRohr_NRd[" + n + "]= 150.0\r\nRohr_Str[" + n + "]= 60.3x4.0\r\n";
    }
    for (int j = 1; j <= 21; ++j) r += "Feld[" + std::to_string(j) + "]= 1X1.50,1X1.50\r\n";
    for (int i = 1; i <= 20; ++i) {
        const std::string n = std::to_string(i);
        r += "Z[" + n + "]= 20.0\r\nZgStb_NRd[" + n + "]= 60.0\r\nZgStb_A[" + n + "]= 3.0\r\nZgStb_ANe[" + n +
             "]= 1.0\r\nZgstb_n[" + n + "]= 0\r\n";
    }
    r += "Zg       =   66.667\r\nwges2    =    3.000\r\n";
    for (int i = 1; i <= 20; ++i) r += "Fs[" + std::to_string(i) + "]= 10.0\r\n";
    spit(here / "ARB3", r);
    for (auto _ : state) {
        comdru.list_unit = unit_list;
        open_unit(unit_list, here / "liste", OpenStatus::Unknown, Form::Formatted, Access::Sequential, 0);
        // The counter and the failure block are set back before each pass, so none starts from
        // what the last listing left in these shared areas.
        compos.ints[0] = 0;
        stayba.failure_block = 0;
        int32_t status = 0;
        Staybara(unit_list, status);
        // Closed before the status is looked at, so the unit is free for the next open even after
        // a failed listing.
        close_unit(unit_list);
        if (status != 0) state.SkipWithError("listing failed");
    }
}

}  // namespace

BENCHMARK(BM_HundredLookupsInFileOrder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HundredLookupsInReverseOrder)->Unit(benchmark::kMicrosecond);
// No unit is set here, so the library reports this one in nanoseconds, its default, while the
// others use microseconds.
BENCHMARK(BM_NumberPicture);
BENCHMARK(BM_InputWithTwoBoundLoads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListingOfTwentyFields)->Unit(benchmark::kMicrosecond);
