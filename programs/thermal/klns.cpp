// Klns: writes the thermal data model as the work file "ARB1", version 12.
#include <cstdint>
#include <span>

#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "incl/kalo.h"
#include "programs/thermal/workfile.h"
#include "programs/thermal/workfile_layout.h"

namespace {

struct Put {
    RecordBuilder b;
    void item(int32_t& v) { b.put_i32(v); }
    void item(int16_t& v) { b.put_i16(v); }
    void item(float& v) { b.put_f32(v); }
    void item(uint8_t& v) { b.put_u8(v); }
    template <std::size_t N>
    void item(Text<N>& t) { b.put_text(t.view(), N); }
};

bool count_in(int32_t count, int32_t max) { return count >= 0 && count <= max; }

}  // namespace

void Klns(const int32_t& unit, int32_t& status) {
    kalo.word(KALO::kWordVersion) = kWorkfileVersion;

    RecordFile* file = find_unit(unit);
    if (file == nullptr) {
        status = iostat::unit_not_open;
        return;
    }
    // The counts size the tables of the records; one outside its table
    // would be a fault of the program, and nothing is written then.
    if (!count_in(kalo.word(KALO::kWordComponents), KALO::kComponents) ||
        !count_in(kalo.word(KALO::kWordSurfaces), KALO::kSurfaces) ||
        !count_in(kalo.word(KALO::kWordVolumes), KALO::kVolumes) ||
        !count_in(kalo.word(KALO::kWordAreaRows), KALO::kAreaRows) ||
        !count_in(kalo.word(KALO::kWordFacades), KALO::kFacades)) {
        status = kWorkfileBadData;
        return;
    }

    // All four records are built before the first is written.
    Put records[4];
    workfile_layout::record1(records[0], kalo);
    workfile_layout::record2(records[1], kalo, kWorkfileVersion);
    workfile_layout::record3(records[2], kalo, kWorkfileVersion);
    workfile_layout::record4(records[3], kalo, kWorkfileVersion);
    for (const Put& r : records) {
        const int32_t st = file->write_record(r.b.view());
        if (st != iostat::ok) {
            status = st;
            return;
        }
    }
    status = iostat::ok;
}
