// KMP's database work without its screens: the name table read from a pair
// of 1,000 entries, 100 marked entries of 1,000 (12,000 layers) erased by
// name one after another, 100 entries of 12 layers copied into a target of
// 1,000 entries, and the drive list with 26 mapped drives.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "incl/kalo.h"
#include "platform/win/dospath.h"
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

}  // namespace
