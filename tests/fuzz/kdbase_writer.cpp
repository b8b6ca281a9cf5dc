// Arbitrary bytes as a component database pair on disk; one entry taken
// from the input is appended (KMP's append) and then one entry deleted.
//   - Neither operation crashes; each answers 0 or one of its statuses.
//   - On a pair check_pair accepts: the append gives n + 1 entries and the
//     delete n again, the pair stays accepted after each, and the entries
//     that were there keep their records (but for the first data record)
//     and their layers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "programs/thermal/kdbase.h"

namespace {

constexpr std::string_view kFolder = "C:\\SKELDAU\\P1\\";

PairBytes on_disk() {
    PairBytes p;
    const std::string ix = fuzzing::file_bytes(fuzzing::program_folder() / "KLNF1.$$$");
    const std::string dt = fuzzing::file_bytes(fuzzing::program_folder() / "KLNF2.$$$");
    p.index.assign(ix.begin(), ix.end());
    p.data.assign(dt.begin(), dt.end());
    return p;
}

// Entry e's record with its first data record cleared, and its layers.
std::vector<uint8_t> entry_bytes(const PairBytes& p, int32_t e) {
    ComponentEntry entry;
    if (read_entry(p, e, entry) != 0) std::abort();
    std::vector<uint8_t> b(ComponentIndexFile::kRecord);
    std::memcpy(b.data(), p.index.data() + static_cast<std::size_t>(e) * b.size(), b.size());
    std::memset(b.data() + 4, 0, 4);
    const std::size_t from = (static_cast<std::size_t>(entry.index.first) - 1) * ComponentDataFile::kRecord;
    b.insert(b.end(), p.data.begin() + static_cast<std::ptrdiff_t>(from),
             p.data.begin() + static_cast<std::ptrdiff_t>(from + entry.layers.size() * ComponentDataFile::kRecord));
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    if (size < 4) return 0;
    fuzzing::begin_input();
    const std::size_t split = std::min<std::size_t>((bytes[0] | bytes[1] << 8) * 4u, size - 4);
    const int32_t s = 2 + bytes[2] % 8;
    const uint8_t layers = bytes[3] % 14;
    const uint8_t* rest = bytes + 4;
    fuzzing::put_file(fuzzing::program_folder() / "KLNF1.$$$",
                      std::string_view(reinterpret_cast<const char*>(rest), split));
    fuzzing::put_file(fuzzing::program_folder() / "KLNF2.$$$",
                      std::string_view(reinterpret_cast<const char*>(rest + split), size - 4 - split));

    int32_t n = 0;
    const PairBytes before = on_disk();
    const bool whole = check_pair(before, &n) == 0;
    std::vector<std::vector<uint8_t>> kept;
    for (int32_t e = 1; whole && e <= n; ++e) kept.push_back(entry_bytes(before, e));

    // The new entry: a record of the current layout under a name no entry has.
    ComponentIndexFile r;
    r.layers = layers;
    r.name = std::string_view("NEU " + std::to_string(size));
    r.type_bits = 0x4;
    r.split_layer = 1;
    std::vector<uint8_t> rec(ComponentIndexFile::kRecord);
    r.encode(std::span<uint8_t, ComponentIndexFile::kRecord>(rec.data(), rec.size()));
    std::vector<uint8_t> data(static_cast<std::size_t>(layers) * ComponentDataFile::kRecord, 'x');
    for (std::size_t j = 0; j < layers; ++j) data[j * ComponentDataFile::kRecord + 68] = 0;
    bool unique = true;
    for (const auto& k : kept) unique = unique && std::memcmp(k.data() + 8, rec.data() + 8, 23) != 0;

    const int32_t appended = append_record(kFolder, ComponentKind::windows, rec, data);
    if (appended != 0 && appended != kDatabaseDuplicate && appended != kDatabaseBusy && appended != -113) std::abort();
    if (whole && unique) {
        if ((layers <= 12) != (appended == 0)) std::abort();
        if (appended == 0) {
            int32_t now = 0;
            const PairBytes after = on_disk();
            if (check_pair(after, &now) != 0 || now != n + 1) std::abort();
            for (int32_t e = 1; e <= n; ++e)
                if (entry_bytes(after, e) != kept[static_cast<std::size_t>(e - 1)]) std::abort();
            kept.push_back(entry_bytes(after, n + 1));
            ++n;
        }
    }

    const int32_t deleted = delete_entry(kFolder, ComponentKind::windows, s);
    if (deleted != 0 && deleted != kDatabaseMissing && deleted != kDatabaseBusy && deleted != -113) std::abort();
    if (whole && unique) {
        if ((s <= n + 1) != (deleted == 0)) std::abort();
        if (deleted == 0) {
            int32_t now = 0;
            const PairBytes after = on_disk();
            if (check_pair(after, &now) != 0 || now != n - 1) std::abort();
            kept.erase(kept.begin() + (s - 2));
            for (int32_t e = 1; e <= now; ++e)
                if (entry_bytes(after, e) != kept[static_cast<std::size_t>(e - 1)]) std::abort();
        }
    }
    return 0;
}
