// KMP's database work without its screens: the name table read from a pair
// of 1,000 entries, 100 marked entries of 1,000 (12,000 layers) erased by
// name one after another, 100 entries of 12 layers copied into a target of
// 1,000 entries, and the drive list with 26 mapped drives. With the screen,
// headless: the main screen on a table of 1,000 entries (mask 12, its ten
// buttons, a page of the list) started and left, and paged through; the
// print of 1,000 entries without sketches and of 50 with them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/files/pathtab.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "framework/input/qwpump.h"
#include "framework/screen/lmscreen.h"
#include "incl/compos.h"
#include "incl/kalo.h"
#include "incl/mpull.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/headless_shell.h"
#include "platform/win/dospath.h"
#include "programs/kmp/kmp.h"
#include "programs/kmp/kmpdru.h"
#include "programs/kmp/kmplw.h"
#include "programs/kmp/kmprout.h"
#include "programs/thermal/kdbase.h"

namespace {

namespace fs = std::filesystem;

fs::path root() {
    static const fs::path r = fs::temp_directory_path() / ("bench_kmp_" + std::to_string(::getpid()));
    return r;
}

std::string name_of(int32_t e) { return "BAUTEIL " + std::to_string(e); }

// The bytes of a pair of n entries of `layers` layers.
std::pair<std::string, std::string> pair_bytes(int32_t n, int32_t layers, int32_t from = 1) {
    std::string index(static_cast<std::size_t>(n + 1) * ComponentIndexFile::kRecord, '\0'), data;
    std::memcpy(index.data(), &n, 4);
    for (int32_t e = 1; e <= n; ++e) {
        ComponentIndexFile r;
        r.layers = layers;
        r.first = (e - 1) * layers + 1;
        r.name = std::string_view(name_of(from + e - 1));
        r.type_bits = KALO::type_bit(1);
        r.encode(std::span<uint8_t, ComponentIndexFile::kRecord>(
            reinterpret_cast<uint8_t*>(index.data()) + static_cast<std::size_t>(e) * ComponentIndexFile::kRecord,
            ComponentIndexFile::kRecord));
        for (int32_t j = 0; j < layers; ++j) {
            ComponentDataFile d;
            d.text = "Kalksandstein";
            d.value = {0.0f, 0.99f, 0.24f, 0.24f};
            uint8_t b[ComponentDataFile::kRecord];
            d.encode(b);
            data.append(reinterpret_cast<const char*>(b), sizeof b);
        }
    }
    return {index, data};
}

void lay(const fs::path& folder, const std::pair<std::string, std::string>& p) {
    fs::create_directories(folder);
    std::ofstream(folder / "KLNW1.$$$", std::ios::binary) << p.first;
    std::ofstream(folder / "KLNW2.$$$", std::ios::binary) << p.second;
}

void drive_c() {
    dos_clear_drives();
    dos_set_drive('C', root() / "c");
    dos_set_current('C', "\\");
    kmp_drive() = 'C';
}

void read_table_of_1000(benchmark::State& state) {
    drive_c();
    lay(root() / "c" / "SKELDAU" / "P14", pair_bytes(1000, 12));
    for (auto _ : state) {
        bool too_many = false;
        benchmark::DoNotOptimize(kmp_read_table("C:\\SKELDAU\\P14\\", ComponentKind::walls, too_many));
    }
}
BENCHMARK(read_table_of_1000)->Unit(benchmark::kMillisecond);

void erase_100_of_1000(benchmark::State& state) {
    drive_c();
    const auto p = pair_bytes(1000, 12);
    for (auto _ : state) {
        state.PauseTiming();
        lay(root() / "c" / "SKELDAU" / "P14", p);
        state.ResumeTiming();
        // One compaction for the run of confirmed entries, as the erase does.
        std::vector<Text<23>> names;
        for (int32_t e = 1; e <= 1000; e += 10) names.emplace_back(name_of(e));
        std::vector<uint8_t> found;
        delete_names("C:\\SKELDAU\\P14\\", ComponentKind::walls, names, found);
    }
}
BENCHMARK(erase_100_of_1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void copy_100_into_1000(benchmark::State& state) {
    drive_c();
    dos_set_drive('D', root() / "d");
    const auto source = pair_bytes(100, 12, 2000);
    lay(root() / "c" / "SKELDAU" / "P14", source);
    const auto target = pair_bytes(1000, 12);
    for (auto _ : state) {
        state.PauseTiming();
        lay(root() / "d" / "SKELDAU" / "P14", target);
        state.ResumeTiming();
        for (int32_t e = 1; e <= 100; ++e) {
            ComponentEntry entry;
            read_component("C:\\SKELDAU\\P14\\", ComponentKind::walls, e, entry);
            std::vector<uint8_t> index(200), data(100 * entry.layers.size());
            entry.index.encode(std::span<uint8_t, 200>(index.data(), 200));
            for (std::size_t j = 0; j < entry.layers.size(); ++j)
                entry.layers[j].encode(std::span<uint8_t, 100>(data.data() + 100 * j, 100));
            append_record("D:\\SKELDAU\\P14\\", ComponentKind::walls, index, data);
        }
    }
}
BENCHMARK(copy_100_into_1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void drive_list_of_26(benchmark::State& state) {
    drive_c();
    for (char d = 'A'; d <= 'Z'; ++d) {
        const fs::path f = root() / "drives" / std::string(1, d);
        fs::create_directories(f / "SKELDAU" / "P1W");
        std::ofstream(f / "SKELDAU" / "P1W" / "PRONAMEW");
        dos_set_drive(d, f);
    }
    for (auto _ : state) {
        int32_t count = 0;
        std::string drives;
        Kmplw(count, drives);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(drive_list_of_26)->Unit(benchmark::kMicrosecond);

// The work folder of an installation on drive C: with KMP's and the print
// masks, "STAPCOM", a pair of 1,000 walls of 12 layers, and the headless
// screen.
class ScreenBench {
public:
    ScreenBench() {
        const fs::path seed = fs::path(SKD_BUILD_DIR) / "seed";
        const fs::path c = root() / "c";
        lay(c / "SKELDAU" / "P14", pair_bytes(1000, 12));
        fs::create_directories(c / "SKELDAU" / "P1W");
        std::ofstream(c / "SKELDAU" / "P1W" / "PRONAMEW");
        std::ofstream(c / "NAMPR.TXT", std::ios::binary) << "HAUS\r\nC:\\SKELDAU\\W1\r\n";
        std::error_code ec;
        for (const char* m : {"kmp.msk", "KLNAUS.MSK", "ZGRA.DAT"})
            fs::copy_file(seed / "install" / "SKELDAU" / "P1W" / m, c / m, fs::copy_options::overwrite_existing, ec);
        fs::copy_file(seed / "stapcom", c / "STAPCOM", fs::copy_options::overwrite_existing, ec);
        fs::copy_file(seed / "BCONF", c / "bconf", fs::copy_options::overwrite_existing, ec);
        drive_c();
        Pfads(1, 3, Text<80>("C:\\"));
        mpull.help_stem = Text<10>("kmp");
        set_shell(&shell_);
        set_omnilib(&omni_);
        throw_on_exit();
        ok_ = !ec && screen_setup_default(640, 350, 0) == 0;
    }
    ~ScreenBench() {
        remove_headless_events();
        set_shell(nullptr);
        set_omnilib(nullptr);
        close_all_units();
    }
    bool ok() const { return ok_; }
    void script(std::string_view s) {
        remove_headless_events();
        shell_.load_script(s);
        install_headless_events(shell_);
    }

private:
    HeadlessShell shell_;
    RecordingOmnilib omni_;
    bool ok_ = false;
};

ScreenBench& screen_bench() {
    static ScreenBench b;
    return b;
}

// The main screen started on the walls and left with Esc, after `pages`
// pages forward in the list: the cost of a cycle is the growth per page.
void main_screen_of_1000(benchmark::State& state) {
    if (!screen_bench().ok()) return state.SkipWithError("no screen");
    const auto pages = static_cast<int32_t>(state.range(0));
    std::string keys;
    for (int32_t p = 0; p < pages; ++p) keys += "key PgDn\n";
    keys += "key Esc\n";
    for (auto _ : state) {
        state.PauseTiming();
        kmp_table().reset();
        kmp_screen() = KmpScreen{};
        drive_c();
        fs::remove(root() / "c" / "SKELDAU" / "P1W" / "status.tmp");
        screen_bench().script(keys);
        state.ResumeTiming();
        Kmp1(Text<5>("4.10a"));
    }
    if (kmp_table().n != 1000) state.SkipWithError("the table was not read");
    state.counters["cycles"] = static_cast<double>(pages + 1);
}
BENCHMARK(main_screen_of_1000)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

// The print of the first `entries` walls, all marked, with or without the
// sketches; the chain to the output program at its end is caught.
void print_entries(benchmark::State& state) {
    if (!screen_bench().ok()) return state.SkipWithError("no screen");
    const auto entries = static_cast<int32_t>(state.range(0));
    const auto option = static_cast<int32_t>(state.range(1));
    drive_c();
    int32_t st = 0;
    Kmprout(Text<9>("KLNW1.$$$"), st);
    for (auto _ : state) {
        state.PauseTiming();
        KmpTable& t = kmp_table();
        for (int32_t k = 0; k < t.n; ++k) t.marks[static_cast<std::size_t>(k)] = k < entries ? 1 : 0;
        compos.ints[0] = 0;
        state.ResumeTiming();
        try {
            Kmpdru(1, 1, option, Text<5>("4.10a"));
        } catch (const ProgramExit&) {
        }
    }
    // Every entry listed, each with its drawing when asked.
    std::ifstream in(root() / "c" / "DRUCK.LST", std::ios::binary);
    const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto count = [&list](std::string_view what) {
        int32_t n = 0;
        for (std::size_t at = list.find(what); at != std::string::npos; at = list.find(what, at + 1)) ++n;
        return n;
    };
    if (count("\\  30   0") != entries || count("\\  25   0") != (option == 1 ? entries : 0))
        state.SkipWithError("the list does not hold every entry");
}
BENCHMARK(print_entries)->Args({1000, 0})->Args({50, 1})->Unit(benchmark::kMillisecond);

}  // namespace
