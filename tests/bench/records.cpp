// Writing and reading back a work file of 10,000 unformatted records of 879
// bytes and a data file of 10,000 direct-access records of 400 bytes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/files/recfile.h"

namespace {

constexpr int32_t record_count = 10000;

// The process id in the name keeps benchmark processes that run at the same time from sharing a
// file.
std::filesystem::path bench_file(const char* name) {
    return std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
}

std::vector<uint8_t> sample(std::size_t n) {
    std::vector<uint8_t> b(n);
    // The cast keeps the low eight bits, so the bytes step by 7 and wrap: byte 36 is 252, byte 37
    // is 259 - 256 = 3.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7);
    return b;
}

void unformatted_sequential(benchmark::State& state) {
    const auto path = bench_file("bench_seq");
    const auto rec = sample(879);
    std::vector<uint8_t> back;
    for (auto _ : state) {
        std::unique_ptr<RecordFile> f;
        // The file is removed only after the loop, so later passes open the one the pass before
        // left behind; the status has to allow for both a new and an existing file.
        if (RecordFile::open(path, OpenStatus::Unknown, Form::Unformatted, Access::Sequential, 0, f) != iostat::ok) {
            state.SkipWithError("open failed");
            break;
        }
        for (int32_t i = 0; i < record_count; ++i) f->write_record(rec);
        // Writing leaves the position behind the last record; the read loop below needs it back at
        // the first.
        f->rewind();
        while (f->read_record(back) == iostat::ok) benchmark::DoNotOptimize(back.data());
        f->close();
    }
    // The factor 2 counts writing and reading: 2 * 10000 * 879 = 17,580,000 payload bytes an
    // iteration.
    state.SetBytesProcessed(state.iterations() * 2 * record_count * static_cast<int64_t>(rec.size()));
    std::filesystem::remove(path);
}
BENCHMARK(unformatted_sequential)->Unit(benchmark::kMillisecond);

void direct_access(benchmark::State& state) {
    const auto path = bench_file("bench_direct");
    const auto rec = sample(400);
    std::vector<uint8_t> back;
    for (auto _ : state) {
        std::unique_ptr<RecordFile> f;
        if (RecordFile::open(path, OpenStatus::Unknown, Form::Unformatted, Access::Direct, 400, f) != iostat::ok) {
            state.SkipWithError("open failed");
            break;
        }
        // Record numbers start at 1, and each call names its record, so the read loop needs no
        // rewind.
        for (int32_t i = 1; i <= record_count; ++i) f->write_record(i, rec);
        for (int32_t i = 1; i <= record_count; ++i) {
            f->read_record(i, back);
            benchmark::DoNotOptimize(back.data());
        }
        f->close();
    }
    state.SetBytesProcessed(state.iterations() * 2 * record_count * static_cast<int64_t>(rec.size()));
    std::filesystem::remove(path);
}
BENCHMARK(direct_access)->Unit(benchmark::kMillisecond);

}  // namespace
