// The editor stand-in's PDF of eight dense form pages, into memory: each
// page 200 rules over the six pens and 300 texts of 26 characters in the
// plot area of a form page, parsed from its metafile text and drawn.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/plot/metread.h"
#include "tools/redak32/pdfbook.h"

namespace {

std::string value_line(std::initializer_list<double> v) {
    std::string l;
    for (const double x : v) {
        char b[32];
        std::snprintf(b, sizeof b, "%.7g", x);
        if (!l.empty()) l += ' ';
        l += b;
    }
    return l + "\r\n";
}

std::string dense_page() {
    const double c = 396.0 / 25.4, s = 240.0 / 172.0;
    std::string m = "ANFANG METAFILE\r\n0 0\r\n 1\r\n" + value_line({240 / 2.54, 396 / 2.54}) + " 2\r\n" +
                    value_line({0, 240, -216, 180}) + "91\r\n 1\r\n 9\r\n" + value_line({c, c, 0});
    for (int i = 0; i < 200; ++i) {
        const double y = (i * 1.2 - 128) * s - 18;
        m += "13\r\n " + std::to_string(1 + i % 6) + "\r\n 4\r\n" + value_line({0, y}) + " 6\r\n" + value_line({240, y});
    }
    for (int i = 0; i < 300; ++i) {
        char t[32];
        std::snprintf(t, sizeof t, "Text %03d W\x84rmedurchgang k", i);
        const double y = (i * 0.8 - 128) * s - 18;
        m += " 9\r\n" + value_line({80.0 / 26 / 2.8575 * c, 3 / 2.8575 * c, 0}) + " 4\r\n" + value_line({7, y}) +
             " 8\r\n26\r\n" + t + "\r\n";
    }
    return m + "  67\r\n";
}

void BM_EightFormPages(benchmark::State& state) {
    const std::string bytes = dense_page();
    std::size_t size = 0;
    for (auto _ : state) {
        std::vector<Metafile> files(8);
        for (Metafile& f : files) metafile_parse(bytes, f);
        PdfBook book([&](std::string_view piece) {
            size += piece.size();
            return true;
        });
        for (const Metafile& f : files) book.drawing_page(f);
        if (!book.finish()) state.SkipWithError("the book failed");
    }
    benchmark::DoNotOptimize(size);
}
BENCHMARK(BM_EightFormPages)->Unit(benchmark::kMillisecond);

}  // namespace
