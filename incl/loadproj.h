// Where a position's load transfer lives: its binding file is data file
// 016 of the position in the plan folder, or the work file "Arb16" in the
// current folder; the exporting positions' reactions lie in their data
// files 017; the listing takes its line layouts from mask 100 of
// "..\drurz.msk". LOADPROJ keeps the binding file read last and whether
// its source was the position's data file.
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <cstdint>
#include <string_view>

#include "incl/loadtype.h"
#include "platform/win/text.h"

inline constexpr int32_t kBindingFile = 16;           // the position's data file of the bind table
inline constexpr std::string_view kBindingWorkFile = "Arb16";
inline constexpr std::string_view kReactionFileEnd = ".017";
inline constexpr std::string_view kLoadMaskFile = "..\\drurz.msk";
inline constexpr int32_t kLoadMask = 100;

struct LOADPROJ {
    Text<kLoadPathLen> binding_file;    // the path Loadbind read or wrote last
    int32_t from_position = 0;          // 1: Lwbind bound the position's data file

    void reset() { *this = LOADPROJ{}; }
};

extern LOADPROJ loadproj;
