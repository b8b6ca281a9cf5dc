// Arbitrary bytes as the binding file 016 of the current position, read
// through Loadbind mode 1 into a bind table whose sizes bytes 0 to 2 choose
// (1 to 4 supports, load cases and reactions); the rest is the file.
//   - Reading never writes the file.
//   - A refused file (a message box) leaves every entry of the table
//     unbound and cleared, as it was when the table was made.
//   - An accepted file is written into another file (mode 3) and read
//     again: no message, and every entry carries what it carried (the
//     reference, the place in the exporting data, factor, fixed value,
//     spare bytes and the source path); the unbound ones stay unbound.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/loadtransfer/loadbind.h"
#include "incl/loadbind.h"
#include "incl/loadcomm.h"
#include "incl/loadproj.h"
#include "incl/loadtype.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::size_t boxes() {
    std::size_t n = 0;
    for (const ShellEvent& e : fuzzing::headless().events()) n += e.type == ShellEvent::Type::box;
    return n;
}

bool same(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

bool same(const BindRecord& a, const BindRecord& b) {
    return a.support == b.support && a.load_case == b.load_case && a.reaction == b.reaction &&
           a.reference == b.reference && a.src_support == b.src_support && a.src_load_case == b.src_load_case &&
           a.src_reaction == b.src_reaction && a.spare == b.spare && same(a.factor, b.factor) &&
           same(a.fixed_value, b.fixed_value) && a.spare_bytes == b.spare_bytes;
}

bool cleared(std::size_t e) {
    Text<kLoadPathLen> blank;
    blank(1) = '\0';
    const LOADBIND& b = loadbind_area;
    const BindRecord zero{};
    return std::memcmp(&b.record[e], &zero, sizeof(BindRecord)) == 0 && b.source_path[e] == blank &&
           b.source_name[e] == blank && b.value[e] == 0;
}

void read_table(const std::string& path, int32_t s, int32_t l, int32_t r) {
    loadbind_area.supports = s;
    loadbind_area.load_cases = l;
    loadbind_area.reactions = r;
    const int32_t mode = 1;
    Loadbind(mode, path);
    if (!loadbind_area.allocated || loadbind_area.entries() != s * l * r) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::begin_input();
    loadbind_area.reset();
    loadcomm.reset();
    loadproj.reset();
    loadtype.reset();
    if (size < 3) return 0;
    const int32_t s = 1 + data[0] % 4;
    const int32_t l = 1 + data[1] % 4;
    const int32_t r = 1 + data[2] % 4;
    const std::string file(reinterpret_cast<const char*>(data) + 3, size - 3);
    const std::string own = std::string(fuzzing::kPlanFolder) + "dat0003.016";
    const std::string copy = std::string(fuzzing::kPlanFolder) + "dat0004.016";
    fuzzing::put_file(fuzzing::plan_folder() / "dat0003.016", file);

    read_table(own, s, l, r);
    if (fuzzing::file_bytes(fuzzing::plan_folder() / "dat0003.016") != file) std::abort();
    const std::size_t n = loadbind_area.record.size();
    if (boxes() != 0) {
        for (std::size_t e = 0; e < n; ++e)
            if (!cleared(e)) std::abort();
    } else {
        const LOADBIND first = loadbind_area;
        const int32_t write = 3, free = 2;
        Loadbind(write, copy);
        if (boxes() != 0) std::abort();
        Loadbind(free, copy);
        read_table(copy, s, l, r);
        if (boxes() != 0) std::abort();
        for (std::size_t e = 0; e < n; ++e) {
            if (first.record[e].reference == 0) {
                if (!cleared(e)) std::abort();
                continue;
            }
            if (!same(first.record[e], loadbind_area.record[e]) ||
                !(first.source_path[e] == loadbind_area.source_path[e]))
                std::abort();
        }
    }
    Loadbind(2, own);
    LoadBindFree();
    return 0;
}
