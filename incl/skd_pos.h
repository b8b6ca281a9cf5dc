// Plan-table state: the flags of the plan table and the table itself (the
// 400-character records of the plan file "PLANN" held in memory). The
// progress state of a batch run is kept by the batch unit (batch_progress).
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/win/text.h"

// The plan-table flags (index into SKD_POS::flag).
inline constexpr int32_t plan_loaded = 0;    // the table is loaded
inline constexpr int32_t plan_slot1 = 1;     // user slot 1 holds it (this slot writes it back)
inline constexpr int32_t plan_slot2 = 2;     // user slot 2 holds it
inline constexpr int32_t plan_locking = 3;   // position locking is on (set by the start-up)
inline constexpr int32_t plan_changed = 4;   // a record changed since the last write-back
inline constexpr int32_t plan_q_program = 5; // the program number is "Q.526" or "Q.731"

// One position record of the plan file.
inline constexpr int32_t kPlanRecordLen = 400;
using PlanRecord = Text<kPlanRecordLen>;

struct SKD_POS {
    static constexpr int32_t kFlags = 6;
    static constexpr int32_t kPositions = 200;  // 10 pages of 20

    std::array<int32_t, kFlags> flag{};  // flag k is flag[k]

    // Size of the plan file in bytes and its record count (size / 400),
    // as last measured (start-up, reload).
    int64_t plan_size = 0;
    int32_t plan_count = 0;
    // The table: record n of the plan is table[n - 1]. loaded_copy is the
    // table as it was read (or last written back); a record that differs
    // from it is one this program changed.
    std::vector<PlanRecord> table;
    std::vector<PlanRecord> loaded_copy;

    bool on(int32_t k) const { return k >= 0 && k < kFlags && flag[static_cast<std::size_t>(k)] != 0; }
    void set(int32_t k, int32_t v) {
        if (k >= 0 && k < kFlags) flag[static_cast<std::size_t>(k)] = v;
    }

    void reset() { *this = SKD_POS{}; }
};

extern SKD_POS skd_pos;
