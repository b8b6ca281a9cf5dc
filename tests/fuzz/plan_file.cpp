// Arbitrary bytes as the plan file "PLANN" of the current project, in two
// states: the file when the program loads its table (A) and the file that
// another program has written meanwhile (B). Byte 0 chooses the step, bytes
// 1-2 (little-endian) the length of A; the rest is A, then B.
//   even  slot 2 loads A, then the table is reloaded (Plnrld, through the
//         manager's state file) from B: the table holds the records of B.
//   odd   slot 1 loads A (the table holds its records), changes the text of
//         one record and gives the table back (Plnfre): B keeps every other
//         record, and the changed one is written unless another user holds
//         it in B (a conflict, which leaves B as it is).
// A record is 400 bytes; the table holds the whole records of the file, at
// most 200.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/project/plan.h"
#include "incl/skd_pos.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::size_t kRecord = kPlanRecordLen;

std::size_t records(std::string_view file) {
    return std::min<std::size_t>(file.size() / kRecord, SKD_POS::kPositions);
}

// The table holds the whole records of the file.
void table_holds(std::string_view file) {
    const std::size_t n = records(file);
    if (skd_pos.table.size() != n || skd_pos.plan_count != static_cast<int32_t>(n)) std::abort();
    for (std::size_t i = 0; i < n; ++i)
        if (skd_pos.table[i].view() != file.substr(i * kRecord, kRecord)) std::abort();
}

// Another user than this program's ("tester", the recording omnilib's)
// holds the record: its lock field is not free and names someone else.
bool held_by_other(std::string_view rec) {
    const char c = rec[95];
    if (c == ' ' || c == '\0' || rec.substr(95, 10) == "      .000") return false;
    return !(Text<50>(rec.substr(95, 50)) == Text<50>(fuzzing::omni().user_name));
}

void reload(std::string_view a, std::string_view b) {
    fuzzing::put_file(fuzzing::work_folder() / "RECHNEN", fuzzing::state_file());
    Plnini();
    if (Plnlad(2) != 0) std::abort();
    table_holds(a);
    fuzzing::put_file(fuzzing::plan_folder() / "PLANN", b);
    if (fuzzing::ends_program([] {
            if (Plnrld() != 0) std::abort();
        }))
        std::abort();  // the plan file is there: the reload must not end the program
    table_holds(b);
    Plnfre(2);
}

void write_back(std::string_view a, std::string_view b, std::size_t pick) {
    Plnini();
    if (Plnlad(1) != 0) std::abort();
    table_holds(a);
    if (skd_pos.table.empty()) {
        if (Plnfre(1) != 0) std::abort();
        return;
    }
    const std::size_t n = 1 + pick % skd_pos.table.size();
    PlanRecord* rec = plan_record(static_cast<int32_t>(n));
    if (rec == nullptr) std::abort();
    const PlanRecord loaded = *rec;
    rec->set_slice(367, 400, loaded.slice(367, 400) == "GEAENDERT" ? "ANDERS" : "GEAENDERT");
    const PlanRecord changed = *rec;
    fuzzing::put_file(fuzzing::plan_folder() / "PLANN", b);
    const int32_t result = Plnfre(1);
    const std::string after = fuzzing::file_bytes(fuzzing::plan_folder() / "PLANN");
    const std::size_t at = (n - 1) * kRecord;
    if (at + kRecord > b.size()) return;  // the record is no longer in the file
    const std::string_view now = b.substr(at, kRecord);
    const bool conflict = now != loaded.view() && held_by_other(now);
    std::string want(b);
    if (!conflict) want.replace(at, kRecord, changed.view());
    if (after != want) std::abort();  // other records or the conflict rule broken
    if ((result == plan_conflict) != conflict) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    fuzzing::begin_input();
    const std::string_view rest = fuzzing::as_text(data + 3, size - 3);
    const std::size_t split = std::min<std::size_t>(static_cast<std::size_t>(data[1] | (data[2] << 8)), rest.size());
    const std::string_view a = rest.substr(0, split), b = rest.substr(split);
    fuzzing::put_file(fuzzing::plan_folder() / "PLANN", a);
    if (data[0] % 2 == 0)
        reload(a, b);
    else
        write_back(a, b, data[0] / 2);
    return 0;
}
