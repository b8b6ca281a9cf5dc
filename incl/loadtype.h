// The kinds and sizes of the load transfer, and what one taken-over load
// is as it was read last from its exporting position: the names of its
// volume, group, project, position, support, load case and reaction, the
// reaction's kind and value and the status of the read (Lwwert, lw_outq;
// framework/loadtransfer/lwwert.h).
//
// Names are the DOS code page, as Trandat keeps them here (the project
// items come from the project's own files, the reaction names as the
// exporting program set them).
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <cstdint>

#include "platform/trandat/trandat.h"
#include "platform/win/text.h"

inline constexpr int32_t kLoadPathLen = 260;      // source paths, binding file paths
inline constexpr int32_t kLoadNameLen = 17;       // position, support, load case, reaction names
inline constexpr int32_t kLoadGroupLen = 64;      // volume and group names
inline constexpr int32_t kLoadProjectLen = 38;    // project names
inline constexpr int32_t kLoadTextLen = 64;       // the text of one load for dialog 122
// The value of a load whose exporting data are missing.
inline constexpr double kLoadNoValue = trandat_no_value;
// The largest reference number (five digits).
inline constexpr int32_t kLoadMaxReference = 99999;

// Unit kinds of a load value.
inline constexpr int32_t load_kind_force = 1;     // " [kN]"
inline constexpr int32_t load_kind_moment = 2;    // " [kNm]"
inline constexpr int32_t load_kind_area = 3;      // " [kNm2]"

struct LOADTYPE {
    Text<kLoadGroupLen> volume;
    Text<kLoadGroupLen> group;
    Text<kLoadProjectLen> project;
    Text<kLoadNameLen> position;
    Text<kLoadNameLen> support;
    Text<kLoadNameLen> load_case;
    Text<kLoadNameLen> reaction;
    int32_t reaction_kind = 0;      // as the exporting position set it
    double value = 0.0;             // the reaction's value (kLoadNoValue: missing)
    int32_t status = 0;             // the last Trandat status of the read
    bool missing = false;           // the data are missing or could not be read

    // The listing's remembered volume, group and project (lw_outq).
    Text<kLoadGroupLen> listed_volume;
    Text<kLoadGroupLen> listed_group;
    Text<kLoadProjectLen> listed_project;

    void reset() { *this = LOADTYPE{}; }
};

extern LOADTYPE loadtype;
