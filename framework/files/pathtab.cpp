/*
 * Keeps the shared table allgpf behind index checks and length clamping, so openan_full_path can
 * prefix a file name with an entry's text.
 */
#include "framework/files/pathtab.h"

#include <algorithm>

namespace {

bool valid_entry(int32_t index) { return index >= 1 && index <= ALLGPF::kEntries; }
// Applied on reading too: a negative stored length would turn into a huge count when path_entry
// casts it to size_t.
int32_t clamp_len(int32_t n) { return std::clamp<int32_t>(n, 0, ALLGPF::kPathLen); }

}  // namespace

void Pfadl(const int32_t& index, int32_t& length, Text<80>& path) {
    if (!valid_entry(index)) {
        length = 0;
        path = Text<80>();
        return;
    }
    length = clamp_len(allgpf.len[static_cast<std::size_t>(index - 1)]);
    path = allgpf.path[static_cast<std::size_t>(index - 1)];
}

void Pfads(const int32_t& index, const int32_t& length, const Text<80>& path) {
    if (!valid_entry(index)) return;
    allgpf.path[static_cast<std::size_t>(index - 1)] = path;
    allgpf.len[static_cast<std::size_t>(index - 1)] = static_cast<int16_t>(clamp_len(length));
}

void set_path_entry(int32_t index, std::string_view path) {
    // The size is capped before the cast, so a 95-character path gives length 80.
    Pfads(index, clamp_len(static_cast<int32_t>(std::min<std::size_t>(path.size(), ALLGPF::kPathLen))), Text<80>(path));
}

// The view refers to the table itself; copy it before the entry is set again.
std::string_view path_entry(int32_t index) {
    if (!valid_entry(index)) return {};
    const auto& e = allgpf.path[static_cast<std::size_t>(index - 1)];
    return e.view().substr(0, static_cast<std::size_t>(clamp_len(allgpf.len[static_cast<std::size_t>(index - 1)])));
}
