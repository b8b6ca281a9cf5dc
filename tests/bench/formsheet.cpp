// The form-sheet pages, each with its page start, drawn into a drawing file
// from the authored output masks, and one text of a page.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#include "framework/files/openan.h"
#include "framework/files/pathtab.h"
#include "framework/files/units.h"
#include "framework/plot/mplot.h"
#include "framework/project/plan.h"
#include "incl/comdru.h"
#include "incl/metcom.h"
#include "platform/win/dospath.h"
#include "programs/kalon2/formsheet/pages.h"
#include "programs/kalon2/formsheet/primitives.h"

namespace {

namespace fs = std::filesystem;

// Times whole form-sheet pages and a single text against a scratch folder that stands in as drive
// C:. FormBench copies the configuration and mask files there, routes the drawing file through a
// hook and opens the list file; it is built once and shared by all the benchmarks. The page
// benchmarks differ only in width and drawing call and go through page(), which starts and ends a
// page in every iteration. The drives, the path table, the hook and the file units are global
// state, which the constructor sets up before the first page is drawn.
class FormBench {
public:
    FormBench() : folder_(fs::temp_directory_path() / ("bench_formsheet_" + std::to_string(::getpid()))) {
        const fs::path seed = fs::path(SKD_BUILD_DIR) / "seed" / "install" / "SKELDAU" / "P1W";
        fs::create_directories(folder_);
        fs::copy_file(fs::path(SKD_BUILD_DIR) / ".." / "data" / "BCONF", folder_ / "bconf");
        fs::copy_file(seed / "KLNAUS.MSK", folder_ / "klnaus.msk");
        dos_clear_drives();
        dos_set_drive('C', folder_);
        dos_set_current('C', "\\");
        set_path_entry(8, "C:\\");
        comdru.reset();
        set_pofnz_hook([](const int32_t&, Text<14>& name, const int32_t& open_flag, int32_t& unit, int32_t& status,
                          Text<80>& line, int32_t& length) {
            name = Text<14>("zeichnu.102");
            line = Text<80>("C:\\zeichnu.102");
            // The length of "C:\zeichnu.102" without the padding of the 80-character line; it must
            // change with the name.
            length = 14;
            unit = 11;
            status = 0;
            int32_t flag = 0;
            // The name and unit are handed back on every call, but the file is opened only when
            // the caller asks for it with 1.
            if (open_flag == 1) {
                Openan(unit, flag, length, line.view(), open_unknown, form_formatted, access_sequential, 0, 0, 0);
            }
        });
        // The unit number is read from comdru, so this has to come after comdru.reset().
        ok_ = open_unit(comdru.default_list_unit, folder_ / "druck.lst", OpenStatus::Unknown, Form::Formatted,
                        Access::Sequential, 0) == 0;
    }
    ~FormBench() {
        set_pofnz_hook({});
        // The units are closed before the folder that holds their files is removed.
        close_all_units();
        dos_clear_drives();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    bool ok() const { return ok_; }

private:
    fs::path folder_;
    bool ok_ = false;
};

FormBench& bench() {
    // Built on the first call, which the benchmarks make ahead of their timing loop, so the set-up
    // is not measured.
    static FormBench b;
    return b;
}

// Must match the name under which the constructor copies the mask file.
const Text<12> kMasks("klnaus.msk");

void page(benchmark::State& state, float width, const std::function<void()>& draw) {
    if (!bench().ok()) return state.SkipWithError("no set-up");
    for (auto _ : state) {
        // Start and end of the page lie inside the loop, so their cost is part of each page's
        // time.
        Kln_ini(width, 256.0F);
        draw();
        Msetfe();
        Metend();
    }
}

void BM_Sheet1Page1(benchmark::State& s) { page(s, 172.0F, [] { Kln_f3(kMasks); }); }
void BM_Sheet1Page2(benchmark::State& s) { page(s, 172.0F, [] { Kln_f4(kMasks); }); }
void BM_Sheet2Page1(benchmark::State& s) { page(s, 172.0F, [] { Kln_f5(kMasks, 1); }); }
void BM_Sheet2Page2(benchmark::State& s) { page(s, 172.0F, [] { Kln_f6(kMasks); }); }
void BM_Sheet3Page1(benchmark::State& s) { page(s, 172.0F, [] { Kln_f7(kMasks); }); }
void BM_Sheet3Page2(benchmark::State& s) { page(s, 172.0F, [] { Kln_f8(kMasks); }); }
// Sheets 4 and 5 come from the same function, told apart by its first argument.
void BM_Sheet4(benchmark::State& s) { page(s, 170.0F, [] { Kaloa_f(1, kMasks); }); }
void BM_Sheet5(benchmark::State& s) { page(s, 170.0F, [] { Kaloa_f(0, kMasks); }); }
BENCHMARK(BM_Sheet1Page1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sheet1Page2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sheet2Page1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sheet2Page2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sheet3Page1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sheet3Page2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sheet4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sheet5)->Unit(benchmark::kMillisecond);

void BM_BrText(benchmark::State& state) {
    if (!bench().ok()) return state.SkipWithError("no set-up");
    // The page is started once outside the loop, so only the text call is timed.
    Kln_ini(172.0F, 256.0F);
    const std::string text = "Wärmeübertragende Umfassungsfläche A";
    for (auto _ : state) Br_text(2, 10.0F, 20.0F, 63.0F, 2.0F, 47, text);
    Metend();
}
BENCHMARK(BM_BrText)->Unit(benchmark::kMicrosecond);

}  // namespace
