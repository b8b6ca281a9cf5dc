// The component database: a store into a pair of 1,000 entries (the
// duplicate test over every name, the records, the count written out to the
// disk), the compaction of a pair of 1,000 entries with 12,000 layers
// (the first entry deleted, both files written beside the old ones and
// renamed in through the journal), and the catalogue choice over a pair of
// 1,000 entries: the pair opened for choosing (its index listed), and one
// page of the choice list (12 entries of the middle of the pair with the
// surface filter on, filled and drawn as the name field's display pass
// draws them).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/files/pathtab.h"
#include "framework/input/fne.h"
#include "framework/input/lmpull.h"
#include "framework/screen/lmscreen.h"
#include "incl/kalo.h"
#include "incl/mpull.h"
#include "platform/qwin/headless_shell.h"
#include "platform/win/dospath.h"
#include "programs/thermal/kdbase.h"
#include "programs/kalon1/kln1d.h"

namespace {

namespace fs = std::filesystem;
constexpr std::string_view kFolder = "C:\\P14\\";

struct Pair {
    fs::path root;
    std::string index, data;
};

// A pair of n entries of `layers` layers each, in C:\P14\ of a fresh drive.
const Pair& pair_of(int32_t n, int32_t layers) {
    static Pair p;
    p.root = fs::temp_directory_path() / ("bench_kdbase_" + std::to_string(::getpid()));
    fs::create_directories(p.root / "P14");
    dos_set_drive('C', p.root);
    p.index.assign(static_cast<std::size_t>(n + 1) * ComponentIndexFile::kRecord, '\0');
    std::memcpy(p.index.data(), &n, 4);
    p.data.clear();
    for (int32_t e = 1; e <= n; ++e) {
        ComponentIndexFile r;
        r.layers = layers;
        r.first = (e - 1) * layers + 1;
        r.name = std::string_view("BAUTEIL " + std::to_string(e));
        r.type_bits = KALO::type_bit(1);
        r.split_layer = 1;
        r.encode(std::span<uint8_t, ComponentIndexFile::kRecord>(
            reinterpret_cast<uint8_t*>(p.index.data()) + static_cast<std::size_t>(e) * ComponentIndexFile::kRecord,
            ComponentIndexFile::kRecord));
        for (int32_t j = 1; j <= layers; ++j) {
            ComponentDataFile d;
            d.text = "Kalksandstein";
            d.value = {0.0f, 0.99f, 0.24f, 0.24f};
            d.material = "(1800)      0 2 113   0   0";
            uint8_t b[ComponentDataFile::kRecord];
            d.encode(b);
            p.data.append(reinterpret_cast<const char*>(b), sizeof b);
        }
    }
    return p;
}

void lay(const Pair& p) {
    std::ofstream(p.root / "P14" / "KLNW1.$$$", std::ios::binary) << p.index;
    std::ofstream(p.root / "P14" / "KLNW2.$$$", std::ios::binary) << p.data;
}

void store_into_1000(benchmark::State& state) {
    const Pair& p = pair_of(1000, 12);
    kalo.reset();
    kalo.comp_name(1) = "NEUE WAND";
    kalo.layer_count(1) = 12;
    kalo.type_bits(1) = KALO::type_bit(1);
    for (auto _ : state) {
        state.PauseTiming();
        lay(p);
        state.ResumeTiming();
        if (append_component(kFolder, ComponentKind::walls, 1) != 0) state.SkipWithError("store failed");
    }
    fs::remove_all(p.root);
}
BENCHMARK(store_into_1000)->Unit(benchmark::kMillisecond);

void compact_1000_12000(benchmark::State& state) {
    const Pair& p = pair_of(1000, 12);
    for (auto _ : state) {
        state.PauseTiming();
        lay(p);
        state.ResumeTiming();
        if (delete_entry(kFolder, ComponentKind::walls, 2) != 0) state.SkipWithError("delete failed");
    }
    fs::remove_all(p.root);
}
BENCHMARK(compact_1000_12000)->Unit(benchmark::kMillisecond);

// KALON1's folder of the pairs is C:\P14\ beside C:\P1\.
void from_program_folder(const Pair& p) {
    fs::create_directories(p.root / "P1");
    set_path_entry(1, "C:\\P1\\");
}

void choice_open_1000(benchmark::State& state) {
    const Pair& p = pair_of(1000, 12);
    lay(p);
    from_program_folder(p);
    for (auto _ : state) {
        int32_t status = 1;
        Kdopen(1, kKdopenChoose, status);
        if (status != 1 || kdopen_count() != 1000) state.SkipWithError("open failed");
    }
    int32_t closing = kKdopenClose;
    Kdopen(1, kKdopenChoose, closing);
    fs::remove_all(p.root);
}
BENCHMARK(choice_open_1000)->Unit(benchmark::kMillisecond);

void choice_page(benchmark::State& state) {
    const Pair& p = pair_of(1000, 12);
    lay(p);
    from_program_folder(p);
    HeadlessShell shell;
    set_shell(&shell);
    screen_setup_default(640, 350, 0);
    int32_t status = 1;
    Kdopen(1, kKdopenChoose, status);
    ChoicePage page;
    for (auto& t : page.type_names) t = Text<9>("Wand");
    page.filter_type = 1;
    page.low = true;
    for (auto _ : state) {
        if (kln1d_page(495, page) != 12) state.SkipWithError("page not filled");
        int32_t code = 0;
        float unused = 0.0F;
        Text<32> chosen(" BAUTEIL 495");
        Fne(19, 8, 24, chosen.view().substr(0, 24), 0.0F, "S", 0.0F, chosen.view().substr(0, 24), code, 1, unused,
            chosen);
        if (code != 4) state.SkipWithError("the display pass did not end");
    }
    int32_t closing = kKdopenClose;
    Kdopen(1, kKdopenChoose, closing);
    mpull.reset();
    lmpull_reset();
    set_shell(nullptr);
    fs::remove_all(p.root);
}
BENCHMARK(choice_page)->Unit(benchmark::kMicrosecond);

}  // namespace
