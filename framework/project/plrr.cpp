/*
 * Turns one 400-character plan record into a position's fields. Plrr takes the record from the
 * loaded plan table or from a direct-access file, read_position_fields cuts it into columns, and
 * Plrr then replaces undefined user and date texts before it hands anything out. The results go
 * partly to the caller's arguments and partly to the shared state compos, where a caller finds the
 * user name and the dates afterwards.
 */
#include "framework/project/plrr.h"

#include <string_view>
#include <vector>

#include "framework/files/layout.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "framework/project/posfiles.h"
#include "incl/compos.h"
#include "incl/skd_pos.h"
#include "platform/omnilib/omnilib.h"

namespace {

// A failed read answers 0, so a damaged column cannot be told from a stored zero.
int16_t read_i5(std::string_view field) {
    int16_t v = 0;
    if (fmt_read("(I5)", field, v) != kLayoutOk) return 0;
    return v;
}

bool date_defined(const Text<25>& d) { return d(3) == '/' && d(6) == '/'; }

}  // namespace

void read_position_fields(const PlanRecord& record, PositionFields& f) {
    f.file_flags = Text<20>(record.slice(1, 20));
    for (int32_t k = 1; k <= 12; ++k) {
        // Columns count from 1 and both ends belong to the slice: k = 1 takes columns 21 to 25, k
        // = 12 takes 76 to 80.
        const auto from = static_cast<std::size_t>(21 + (k - 1) * 5);
        f.ints[static_cast<std::size_t>(k - 1)] = read_i5(record.slice(from, from + 4));
    }
    if (record(82) == '.' || f.ints[12] > 0) f.ints[12] = 4;
    f.ints[13] = read_i5(record.slice(86, 90));
    f.ints[14] = read_i5(record.slice(91, 95));
    f.user_name = Text<50>(record.slice(96, 145));
    f.second_text = Text<50>(record.slice(146, 195));
    f.date1 = Text<25>(record.slice(196, 220));
    f.date2 = Text<25>(record.slice(221, 245));
    f.title1 = Text<50>(record.slice(246, 295));
    f.title2 = Text<50>(record.slice(296, 345));
    f.name = Text<16>(record.slice(346, 361));
    f.type = Text<5>(record.slice(362, 366));
    f.text34 = Text<34>(record.slice(367, 400));
}

int32_t Plrr(const int32_t& n, const int32_t& unit, Text<20>& file_flags, std::array<int16_t, 15>& ints,
             std::array<float, 15>& reals, Text<50>& title1, Text<50>& title2, Text<34>& text34, Text<16>& name,
             Text<5>& type) {
    PlanRecord record;
    if (skd_pos.on(plan_slot1)) {
        const PlanRecord* r = plan_record(n);
        if (r == nullptr) return iostat::bad_record_number;
        record = *r;
    } else {
        RecordFile* f = find_unit(unit);
        if (f == nullptr) return iostat::unit_not_open;
        if (n < 1) return iostat::bad_record_number;
        std::vector<uint8_t> bytes;
        if (const int32_t st = f->read_record(n, bytes); st != iostat::ok) return st;
        // The column slices reach up to the record's last character, so a record of another length
        // is refused before it is cut.
        if (bytes.size() != static_cast<std::size_t>(kPlanRecordLen)) return iostat::record_too_short;
        record = PlanRecord(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    PositionFields fields;
    // Must come before the read, which tests this value and may keep it.
    fields.ints[12] = ints[12];
    read_position_fields(record, fields);
    if (!date_defined(fields.date1) || !date_defined(fields.date2)) {
        fields.user_name = Text<50>(std::string_view("\0", 1));
        fields.second_text = Text<50>(std::string_view("undefined\0", 10));
        fields.date2 = Text<25>();
        modify_date(position_data_file(n, 1), fields.date2);
        fields.date1 = fields.date2;
    }
    // The error returns all lie above this point; that is what keeps the caller's values and
    // compos unchanged on failure.
    file_flags = fields.file_flags;
    ints = fields.ints;
    reals.fill(0.0F);
    title1 = fields.title1;
    title2 = fields.title2;
    text34 = fields.text34;
    name = fields.name;
    type = fields.type;
    compos.user_name = fields.user_name;
    compos.second_text = fields.second_text;
    compos.date1 = fields.date1;
    compos.date2 = fields.date2;
    return 0;
}
