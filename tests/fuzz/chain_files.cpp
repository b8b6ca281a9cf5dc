// Arbitrary bytes as the chain files of the project test: as file 031 of
// the running position (the caller's data-file path and the program to go
// back to) read by the test after the run, and as "Arb_LW" read by the test
// before it; every line also through the path checks.
//   - The checked numbers stay within their ranges (plan 0 to 200, project
//     0 to 80), whatever the line.
//   - After the run the test either returns, ends with "Error "10"" (a
//     failure end, non-zero), or leaves file 031 as it was when it cannot
//     use it; it never chains without file 030 and never ends with 0.
//   - Before the run, with nothing bound, the test returns; "Arb_LW" is
//     removed only when its first line names this position.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/files/progend.h"
#include "incl/compos.h"
#include "incl/projtest.h"
#include "programs/staybar1/projtest.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::begin_input();
    projtest_area.reset();
    const std::string bytes(fuzzing::as_text(data, size));
    for (const std::string& line : projtest_lines(bytes)) {
        const int32_t plan = projtest_plan_number(line);
        const int32_t project = projtest_project_number(line);
        if (plan < 0 || plan > 200 || project < 0 || project > 80) std::abort();
    }
    compos.number = 1;
    Text<30> program("STAYBAR1");
    const auto f031 = fuzzing::plan_folder() / "dat0001.031";
    fuzzing::put_file(f031, bytes);
    try {
        Projtest(program, 1);
    } catch (const ProgramExit& e) {
        if (e.code == 0) std::abort();
    }
    if (fuzzing::omni().count("Run_Next_Program") != 0) std::abort();

    fuzzing::put_file(fuzzing::work_folder() / "Arb_LW", bytes);
    try {
        Projtest(program, 0);
    } catch (const ProgramExit&) {
        std::abort();  // nothing is bound: nothing ends the run
    }
    return 0;
}
