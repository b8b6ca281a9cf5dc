// Arbitrary bytes as the hand-over file "arbi" in the work folder.
//   - Read with locking off (handover_read): a file that cannot be read
//     whole ends the program as a failure (ProgramExit, status not 0) after
//     a message; that is the refusal. A file that is read is written again
//     (handover_write with its own project path), read and written once
//     more: both written files are equal byte for byte.
//   - A file that was read is read again with locking on (Pllir): when the
//     lock is refused the program ends; when it is granted the project path
//     becomes path-table entry 2.
// The unit is closed whatever happens.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/files/pathtab.h"
#include "framework/files/units.h"
#include "framework/project/handover.h"
#include "incl/compos.h"
#include "incl/skd_pos.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int32_t kUnit = unit_handover;

std::string arbi() { return fuzzing::file_bytes(fuzzing::work_folder() / "arbi"); }

// Reads "arbi" with locking off; false when the program ended.
bool read(COMPOS& p) {
    p = COMPOS{};
    p.line20 = Text<14>("VORHER");
    p.line20_len = 6;
    int32_t code = 0;
    const bool ended = fuzzing::ends_program([&] {
        try {
            handover_read(kUnit, p);
        } catch (const ProgramExit& e) {
            code = e.code;
            throw;
        }
    });
    if (find_unit(kUnit) != nullptr) std::abort();  // the unit was left open
    if (ended && (code == 0 || fuzzing::omni().count("Error_Message_Openan") == 0))
        std::abort();  // a refused file must be reported and end as a failure
    return !ended;
}

std::string written(const COMPOS& p) {
    if (handover_write(kUnit, p, 0) != 0) std::abort();
    if (find_unit(kUnit) != nullptr) std::abort();
    return arbi();
}

// With locking on: a position held by another user is never taken over; a
// granted lock may still end the take-over, but only as a reported failure
// (a project folder that cannot be used, a number outside the plan).
void read_with_lock(int32_t answer) {
    fuzzing::omni().clear();
    fuzzing::omni().set_result("LockPosition", answer);
    skd_pos.set(plan_locking, 1);
    set_path_entry(2, fuzzing::kPlanFolder);
    COMPOS p;
    int32_t code = 0;
    bool ended = false;
    try {
        Pllir(kUnit, p.name, p.number, p.handed_on, p.file_flags, p.ints, p.reals, p.title1, p.title2, p.text34,
              p.file1_name, p.type, p.version, p.program_title, p.names14, p.type_index, p.project_path_len,
              p.project_path, p.position_path_len, p.position_path, p.line20_len, p.line20);
    } catch (const ProgramExit& e) {
        ended = true;
        code = e.code;
    }
    skd_pos.set(plan_locking, 0);
    release_taken_lock();
    if (find_unit(kUnit) != nullptr) std::abort();
    if (answer != 0 && !ended) std::abort();  // another user's position was taken over
    if (ended && code == 0) std::abort();     // a take-over that did not happen ends as a failure
    const bool reported = fuzzing::omni().count("Error_Message") + fuzzing::omni().count("Error_Message_Openan") +
                              fuzzing::omni().count("Message_LockPosition") >
                          0;
    if (ended && !reported) std::abort();  // and says why
    if (!ended && path_entry(2) != p.project_path.view().substr(0, static_cast<std::size_t>(p.project_path_len)))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::begin_input();
    fuzzing::put_file(fuzzing::work_folder() / "arbi", fuzzing::as_text(data, size));
    COMPOS p;
    if (!read(p)) return 0;
    const std::string first = written(p);
    if (!read(p)) std::abort();  // the written file cannot be read
    if (written(p) != first) std::abort();  // read and written again differs

    fuzzing::put_file(fuzzing::work_folder() / "arbi", fuzzing::as_text(data, size));
    read_with_lock(omni_locked_by_other);
    read_with_lock(omni_ok);
    return 0;
}
