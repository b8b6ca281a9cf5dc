// Arbitrary bytes as the work file "ARB1", read by Klnl from an in-memory
// unit; an accepted position goes through the result listing Kaloa onto
// memory units. Oracle: the listing holds no "NaN" or "Inf", every printed
// line has at most 66 characters, every control record ("('\',I4,I4,I4,A)")
// carries a text no longer than the length it names, and the form-sheet
// file holds no "NaN" or "Inf" either.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "framework/project/handover.h"
#include "fuzz_support.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/kalo.h"
#include "incl/klntau.h"
#include "programs/kalon2/kaloa.h"
#include "programs/thermal/workfile.h"

namespace {

constexpr int32_t kWorkUnit = 21;
constexpr int32_t kListUnit = 22;
constexpr int32_t kFormUnit = 30;

const std::string& mask_file() {
    static const std::string bytes =
        fuzzing::file_bytes(std::string(SKD_BUILD_DIR) + "/seed/install/SKELDAU/P1W/KLNAUS.MSK");
    return bytes;
}

void attach(int32_t unit, std::vector<uint8_t> bytes, Form form) {
    std::unique_ptr<RecordFile> f;
    if (RecordFile::open_memory(std::move(bytes), form, Access::Sequential, 0, f) != iostat::ok) std::abort();
    if (attach_unit(unit, std::move(f)) != iostat::ok) std::abort();
}

std::string bytes_of(int32_t unit) {
    RecordFile* f = find_unit(unit);
    if (f == nullptr || f->memory_bytes() == nullptr) std::abort();
    return std::string(f->memory_bytes()->begin(), f->memory_bytes()->end());
}

// input: the work file's bytes. Its texts (names, titles) are listed as
// they stand, so a "NaN" or "Inf" that the input holds itself may show.
void check(std::string_view input, const std::string& listing, const std::string& form) {
    for (const std::string_view bad : {"NaN", "Inf"}) {
        if (input.find(bad) != std::string_view::npos) continue;
        if (listing.find(bad) != std::string::npos || form.find(bad) != std::string::npos) std::abort();
    }
    std::size_t at = 0;
    while (at < listing.size()) {
        std::size_t end = listing.find("\r\n", at);
        if (end == std::string::npos) end = listing.size();
        const std::string_view line(listing.data() + at, end - at);
        at = end + 2;
        if (line.empty() || line[0] != '\\') {
            if (line.size() > 66) std::abort();
            continue;
        }
        if (line.size() < 13) std::abort();
        const int length = std::atoi(std::string(line.substr(9, 4)).c_str());
        if (length < 0 || line.size() > 13 + static_cast<std::size_t>(length)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::begin_input();
    klntau.reset();
    kalo.reset();
    fuzzing::put_file(fuzzing::work_folder() / "KLNAUS.MSK", mask_file());
    fuzzing::put_file(fuzzing::product_folder() / "cpr00000.000", "$NAME:             Haus\r\n$PFAD:             W1\\\r\n");
    fuzzing::put_file(fuzzing::work_folder() / "arbi", "");
    compos.number = 1;
    compos.name = Text<16>("POSITION");
    if (handover_write(7, compos, 2) != 0) std::abort();

    attach(kWorkUnit, std::vector<uint8_t>(data, data + size), Form::Unformatted);
    int32_t status = 4711;
    Klnl(kWorkUnit, status);
    close_unit(kWorkUnit);
    if (status != 0) return 0;
    // The print masks of the installation, and no drawing files: the
    // diagrams have tests of their own.
    kalo.mask_file(2) = Text<12>("KLNAUS.MSK");
    kalo.word(33) = 0;

    attach(kListUnit, {}, Form::Formatted);
    attach(kFormUnit, {}, Form::Formatted);
    comdru.list_unit = kListUnit;
    int32_t io = 0;
    try {
        Kaloa(kListUnit, io, kFormUnit);
    } catch (const ProgramExit&) {
        std::abort();  // the listing never ends the program
    }
    check(std::string_view(reinterpret_cast<const char*>(data), size), bytes_of(kListUnit), bytes_of(kFormUnit));
    close_all_units();
    return 0;
}
