// Arbitrary bytes as the index and data file of a wall pair, read into
// KMP's name table:
//   - the reading never crashes or reads outside a buffer;
//   - the table never holds more than 1000 entries, and beyond its count
//     every entry is blank with mark 0;
//   - on a pair whose layout the database unit accepts, it holds the
//     pair's first min(n, 1000) names in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "programs/kmp/kmprout.h"
#include "programs/thermal/kdbase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    if (size < 2) return 0;
    fuzzing::begin_input();
    const std::size_t split = std::min<std::size_t>((bytes[0] | bytes[1] << 8) * 8u, size - 2);
    const uint8_t* rest = bytes + 2;
    const fs::path folder = fuzzing::product_folder() / "P14";
    fs::create_directories(folder);
    fuzzing::put_file(folder / "KLNW1.$$$", std::string_view(reinterpret_cast<const char*>(rest), split));
    fuzzing::put_file(folder / "KLNW2.$$$", std::string_view(reinterpret_cast<const char*>(rest + split), size - 2 - split));

    KmpTable& t = kmp_table();
    t.reset();
    t.marks[0] = 1;
    bool too_many = false;
    const int32_t st = kmp_read_table("C:\\SKELDAU\\P14\\", ComponentKind::walls, too_many);
    if (t.n < 0 || t.n > KmpTable::kEntries) std::abort();
    for (int32_t k = t.n; k < KmpTable::kEntries; ++k) {
        if (!t.names[static_cast<std::size_t>(k)].blank() || t.marks[static_cast<std::size_t>(k)] != 0) std::abort();
    }
    PairBytes pair;
    pair.index.assign(rest, rest + split);
    pair.data.assign(rest + split, bytes + size);
    int32_t n = 0;
    if (check_pair(pair, &n) == 0) {
        if (st != 0 || t.n != std::min(n, KmpTable::kEntries) || too_many != (n > KmpTable::kEntries)) std::abort();
        for (int32_t e = 1; e <= t.n; ++e) {
            if (std::memcmp(t.names[static_cast<std::size_t>(e - 1)].data(),
                            pair.index.data() + static_cast<std::size_t>(e) * 200 + 8, 23) != 0) {
                std::abort();
            }
        }
    }
    return 0;
}
