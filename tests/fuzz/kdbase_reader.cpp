// Arbitrary bytes as a component database pair (the first two bytes say
// where the index file ends and the data file begins), every entry read
// and, when accepted, copied into a row of KALO.
//   - An accepted entry keeps the layout: 0..12 layers, no NaN, one type
//     bit, its layers within the data file, patterns 0..6; its index record
//     written again is the record read, byte for byte, and so are bytes 0
//     to 68 of its layer records.
//   - A refused entry leaves the entry read into as it was.
//   - A pair check_pair accepts reads every entry.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "incl/kalo.h"
#include "programs/thermal/kdbase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t split = std::min<std::size_t>((bytes[0] | bytes[1] << 8) * 4u, size - 2);
    PairBytes pair;
    pair.index.assign(bytes + 2, bytes + 2 + split);
    pair.data.assign(bytes + 2 + split, bytes + size);
    const bool whole = check_pair(pair) == 0;

    int32_t n = 0;
    if (pair.index.size() >= 4) std::memcpy(&n, pair.index.data(), 4);
    const int32_t last = std::min<int32_t>(std::max<int32_t>(n, 0), 60) + 1;
    for (int32_t e = 0; e <= last; ++e) {
        ComponentEntry entry;
        entry.index.layers = 99;
        if (read_entry(pair, e, entry) != 0) {
            if (entry.index.layers != 99 || !entry.layers.empty()) std::abort();
            if (whole && e >= 1 && e <= n) std::abort();
            continue;
        }
        const ComponentIndexFile& r = entry.index;
        if (r.layers < 0 || r.layers > 12 || static_cast<int32_t>(entry.layers.size()) != r.layers) std::abort();
        if (std::isnan(r.k) || std::isnan(r.rse)) std::abort();
        const int32_t types = r.type_bits & 0xFFC;
        if (types == 0 || (types & (types - 1)) != 0) std::abort();
        uint8_t again[ComponentIndexFile::kRecord];
        r.encode(again);
        if (std::memcmp(again, pair.index.data() + static_cast<std::size_t>(e) * sizeof again, sizeof again) != 0)
            std::abort();
        for (std::size_t j = 0; j < entry.layers.size(); ++j) {
            const ComponentDataFile& d = entry.layers[j];
            if (d.pattern > 6) std::abort();
            uint8_t layer[ComponentDataFile::kRecord];
            d.encode(layer);
            const uint8_t* stored = pair.data.data() + (static_cast<std::size_t>(r.first) - 1 + j) * sizeof layer;
            if (std::memcmp(layer, stored, 69) != 0) std::abort();
        }
        kalo.reset();
        copy_entry_to_row(entry, static_cast<ComponentKind>(1 + e % 3), 1 + e % 50);
    }
    return 0;
}
