// Arbitrary bytes as the work file "ARB1", read by Klnl from an in-memory
// unformatted unit into an area that holds another position.
//   - A refused file leaves KALO exactly as it was.
//   - An accepted one is written with Klns (which must accept what Klnl
//     accepted), read again into a fresh area and written again: both
//     written files are equal byte for byte (bytes, so that a NaN that a
//     file holds compares too).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "incl/kalo.h"
#include "incl/klntau.h"
#include "programs/thermal/workfile.h"

namespace {

constexpr int32_t kUnit = 21;

// A position loaded before: every field that the file may hold differs from
// an empty area, and no value is a NaN.
void previous_position() {
    kalo.reset();
    kalo.word.fill(3);
    kalo.real.fill(-1.0F);
    kalo.comp_name.fill("ALT");
    kalo.climate.fill(999);
    kalo.period_hours.fill(7);
    kalo.boundary_layer.fill(9);
    kalo.cond_flags.fill(0x7);
    kalo.sub_kind.fill(33);
    kalo.vapour.fill(9.0F);
    kalo.text_line.fill("ALT");
    kalo.facade_int.fill(5);
    kalo.layer_temp.fill(55.0F);
    kalo.work_text = "Arbeitszeile";
}

int32_t load(const std::vector<uint8_t>& bytes) {
    std::unique_ptr<RecordFile> f;
    if (RecordFile::open_memory(bytes, Form::Unformatted, Access::Sequential, 0, f) != iostat::ok) std::abort();
    if (attach_unit(kUnit, std::move(f)) != iostat::ok) std::abort();
    int32_t status = 4711;
    Klnl(kUnit, status);
    close_unit(kUnit);
    return status;
}

std::vector<uint8_t> save() {
    std::unique_ptr<RecordFile> f;
    if (RecordFile::open_memory({}, Form::Unformatted, Access::Sequential, 0, f) != iostat::ok) std::abort();
    if (attach_unit(kUnit, std::move(f)) != iostat::ok) std::abort();
    int32_t status = 4711;
    Klns(kUnit, status);
    if (status != 0) std::abort();  // Klns refused an area that Klnl accepted
    RecordFile* file = find_unit(kUnit);
    if (file->rewind() != iostat::ok || file->memory_bytes() == nullptr) std::abort();
    std::vector<uint8_t> bytes = *file->memory_bytes();
    close_unit(kUnit);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    klntau.reset();
    previous_position();
    static KALO before;
    before = kalo;
    const std::vector<uint8_t> input(data, data + size);
    if (load(input) != 0) {
        if (!(kalo == before)) std::abort();  // a refused file changed the area
        return 0;
    }
    const std::vector<uint8_t> first = save();
    previous_position();
    if (load(first) != 0) std::abort();  // the written file is refused
    if (save() != first) std::abort();   // written, read and written again differs
    return 0;
}
