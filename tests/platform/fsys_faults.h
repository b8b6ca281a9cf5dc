// Runs an operation once for each file-changing call it makes, with that
// call failing through the file layer's seam, and checks what it reports.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/win/fsys.h"

namespace fsysfaults {

// setup() lays out the files afresh; run() does the operation and answers
// whether it reported success; check(ok) looks at the files afterwards
// (ok: what run() reported). run() must succeed without a fault. Returns
// the count of calls tried.
template <typename Setup, typename Run, typename Check>
uint64_t fail_each_call(Setup setup, Run run, Check check, int error = EIO) {
    setup();
    uint64_t calls = 0;
    {
        const fsys::FaultPlan count;
        const bool ok = run();
        EXPECT_TRUE(ok) << "the operation fails without a fault";
        calls = count.calls();
    }
    check(true);
    for (uint64_t n = 1; n <= calls; ++n) {
        setup();
        bool ok = false;
        std::string failed;
        {
            const fsys::FaultPlan plan(fsys::FaultRule{std::nullopt, n, error});
            ok = run();
            const auto trail = plan.trail();
            if (n <= trail.size()) failed = trail[n - 1];
        }
        SCOPED_TRACE("failing call " + std::to_string(n) + " of " + std::to_string(calls) + ": " + failed);
        check(ok);
    }
    return calls;
}

}  // namespace fsysfaults
