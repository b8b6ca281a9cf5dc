// The plot layer on a 1280 x 1024 screen: a form-page-sized metafile of
// 3,000 records (lines, texts, arcs, pens and colours as a form sheet holds
// them) drawn by the picture viewer on the mask screen and painted by the
// help dialog into the image of its frame; one value line of two values;
// the stroke font read.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "framework/files/pathtab.h"
#include "framework/files/print.h"
#include "framework/files/units.h"
#include "framework/plot/helpdlg.h"
#include "framework/plot/mplot.h"
#include "framework/plot/picture.h"
#include "framework/plot/strokefont.h"
#include "framework/screen/lmscreen.h"
#include "incl/metcom.h"
#include "platform/qwin/screen.h"
#include "platform/win/dospath.h"

namespace {

namespace fs = std::filesystem;

// The \r\n ends are written out in the text, so the constructor opens the file in binary mode to
// keep them unchanged.
constexpr std::string_view kBconf =
    "1\r\n34.0 27.0\r\n0 1023 1279 0\r\n   1.067\r\n1 24 80 1 25 80\r\n1\r\n66\r\n1.0 1.0\r\n72\r\n0\r\n0\r\n"
    "0 0 0\r\n0 0 0\r\n2 2 0 0 0 0\r\n0 0 0 0 0\r\n0 0 0\r\n0\r\n0 0 0 0 0\r\n"
    "0 7 1 0 15 1 0 7 8 15 0 15 1 14 2 4 0 7 4\r\n   1\r\n";

// Holds the drive, the screen and one finished metafile for all benchmarks here. Each asks ok()
// first, because PAGE.MET is written only when the screen set-up succeeded.
class PlotBench {
public:
    PlotBench() : folder_(fs::temp_directory_path() / ("bench_plot_" + std::to_string(::getpid()))) {
        fs::create_directories(folder_);
        std::ofstream(folder_ / "bconf", std::ios::binary) << kBconf;
        fs::copy_file(fs::path(SKD_BUILD_DIR) / "seed" / "install" / "SKELDAU" / "P1W" / "ZGRA.DAT",
                      folder_ / "ZGRA.DAT", fs::copy_options::overwrite_existing);
        dos_clear_drives();
        dos_set_drive('C', folder_);
        dos_set_current('C', "\\");
        set_path_entry(8, "C:\\");
        ok_ = screen_setup_default(1280, 1024, 4) == 0;
        if (ok_) write_page();
    }
    ~PlotBench() {
        close_all_units();
        dos_clear_drives();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    bool ok() const { return ok_; }
    int32_t records() const { return records_; }

private:
    // A form sheet: a grid of boxes with their labels and values, tick
    // boxes, circles, in three pens and two colours.
    void write_page() {
        metcom.reset();
        Metini(11, "PAGE.MET", 8, 0.0F, 0.0F, -30.0F, 0.0F);
        // Metini has to run before this call, since the metcom limits passed here are read as it
        // leaves them. Mwtran then turns sheet units, 172 by 256, into plot units.
        Mwscal(0.0F, 172.0F, 0.0F, 256.0F, metcom.xmin, metcom.xmax, metcom.ymin, metcom.ymax, 0);
        // \x84 is the a-umlaut of the DOS code page, one byte, so label.size() is also the number
        // of characters.
        const std::string label = "W\x84rmedurchgangskoeffizient k";
        int32_t row = 0;
        while (records_ < 3000) {
            // Sixty lines fit one sheet, y running from 250 down to 14; row 60 starts at 250 again
            // and draws over row 0, which keeps every row inside the scaled range.
            const float y = 250.0F - static_cast<float>(row % 60) * 4.0F;
            float u = 0, v = 0;
            Mpen(1 + row % 3);
            Mwtran(10.0F, y, u, v);
            Mmove(u, v);
            Mwtran(160.0F, y, u, v);
            Mplot(u, v);
            Mcsize(0.7F, 0.7F, 0.0F);
            Mwtran(12.0F, y - 3.0F, u, v);
            Mmove(u, v);
            Mcplot(label, static_cast<int32_t>(label.size()), 0.0F, "", 0);
            Mwtran(120.0F, y - 3.0F, u, v);
            Mmove(u, v);
            // With an empty text the number is drawn through the format: row 10 gives 1.370 in a
            // field of 8, and 6 is the length of the format string.
            Mcplot("", 8, static_cast<float>(row) * 0.137F, "(F8.3)", 6);
            Mwbox(1, 1, 150.0F, y - 3.5F, 3.0F, 3.0F, 0.0F);
            // u and v still hold the point of the value at x = 120, so the circle is set off from
            // there by 20 plot units, not sheet units.
            if (row % 5 == 0) Mcirc(30.0F, u + 20.0F, v, 1.0F, 1.0F, 0.0F, 6.2831855F, 0.0F);
            if (row % 7 == 0) Msetfa(1 + row % 2);
            // A flat 12 per row, not a count taken from the file: the loop ends after 250 rows,
            // and the extra circles and colour changes are not added.
            records_ += 12;
            ++row;
        }
        Msetfe();
        // The metafile is ended here, before any benchmark opens it for reading.
        Metend();
    }

    fs::path folder_;
    bool ok_ = false;
    int32_t records_ = 0;
};

PlotBench& bench() {
    static PlotBench b;
    return b;
}

void BM_ShowPicture(benchmark::State& state) {
    if (!bench().ok()) return state.SkipWithError("no screen");
    for (auto _ : state) {
        if (ShowPicture("PAGE.MET") != 0) return state.SkipWithError("no picture");
    }
    state.counters["records"] = bench().records();
}
BENCHMARK(BM_ShowPicture)->Unit(benchmark::kMillisecond);

void BM_DrawMetafileDC(benchmark::State& state) {
    if (!bench().ok()) return state.SkipWithError("no screen");
    // The size follows from the frame passed below: 78 columns of 16 pixels by 23 rows of 40, so
    // 1248 x 920. It is made once, outside the timing.
    Surface image(16 * 78, 40 * 23);
    for (auto _ : state) {
        if (DrawMetafileDC(image, 16, 40, 78, 23, "PAGE.MET") != 0) return state.SkipWithError("error");
        benchmark::DoNotOptimize(image.pixels().data());
    }
}
BENCHMARK(BM_DrawMetafileDC)->Unit(benchmark::kMillisecond);

void BM_Mcreal(benchmark::State& state) {
    if (!bench().ok()) return state.SkipWithError("no screen");
    metcom.reset();
    Metini(12, "VALUES.MET", 10, 0.0F, 0.0F, 0.0F, 0.0F);
    const float a = 123.4567F, b = -0.75F, z = 0.0F;
    int64_t n = 0;
    for (auto _ : state) {
        // The first argument says two values, a and b; the z arguments only fill the remaining
        // places.
        Mcreal(2, a, b, z, z, z, z, z, z, z, z);
        if (++n % 100000 == 0) {
            state.PauseTiming();
            // Unit 12 is the one given to Metini. Going back to its start every 100,000 calls
            // keeps the file from growing with the iteration count, and rarely enough that pausing
            // the timer hardly matters.
            find_unit(12)->rewind();
            state.ResumeTiming();
        }
    }
    Metend();
}
BENCHMARK(BM_Mcreal)->Unit(benchmark::kMicrosecond);

void BM_StrokeFontLoad(benchmark::State& state) {
    if (!bench().ok()) return state.SkipWithError("no screen");
    // One object serves all rounds, so its construction is not timed.
    StrokeFont f;
    for (auto _ : state) {
        if (stroke_font_load(f) != font_ok) return state.SkipWithError("no font");
        benchmark::DoNotOptimize(f.words.data());
    }
}
BENCHMARK(BM_StrokeFontLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
