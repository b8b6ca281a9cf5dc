// Path table: the folder paths that file opening puts in front of file names.
// Entry 2 is the plan folder of the current project, entry 6 the folder of
// the current-project file; the others come from the project manager's state
// file. Beside the paths the area keeps the manager's table of 5-character
// codes with a 16-bit value each.
#pragma once

#include <array>
#include <cstdint>

#include "platform/win/text.h"

struct ALLGPF {
    static constexpr int32_t kEntries = 10;
    static constexpr int32_t kPathLen = 80;
    static constexpr int32_t kCodes = 14;

    std::array<Text<kPathLen>, kEntries> path;  // entry i is path[i - 1]
    std::array<int16_t, kEntries> len{};
    std::array<Text<5>, kCodes> code;
    std::array<int16_t, kCodes> code_value{};

    void reset() { *this = ALLGPF{}; }
};

extern ALLGPF allgpf;
