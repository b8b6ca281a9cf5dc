/*
 * Builds the bytes of a work file in memory so that tests can compare or load them. The caller
 * fills or takes a KALO, records_of_version turns it into three or four unframed byte strings
 * through the Items appenders, and frame joins those into one file image. The order of the loops
 * in records_of_version is the file layout itself, so moving one shifts the bytes that follow. No
 * state is shared between calls.
 */
#include "tests/programs/thermal/workfile_versions.h"

#include <algorithm>
#include <cstring>

namespace workfile_test {

// The shifts work on the unsigned value, so the low byte comes first whatever the byte order of
// the host: 1440 (0x05A0) becomes A0 05 00 00.
void Items::i32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
void Items::i16(int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    b.push_back(static_cast<uint8_t>(u));
    b.push_back(static_cast<uint8_t>(u >> 8));
}
// The bit pattern is copied, not converted: 1.0F is 0x3F800000 and is stored as 00 00 80 3F.
void Items::f32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    i32(static_cast<int32_t>(u));
}
void Items::u8(uint8_t v) { b.push_back(v); }
// Appends exactly width bytes: a longer text is cut, a shorter one filled with blanks, so the
// items behind it keep their offsets.
void Items::text(std::string_view t, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) b.push_back(i < t.size() ? static_cast<uint8_t>(t[i]) : ' ');
}

Bytes frame(const std::vector<Bytes>& records) {
    Bytes out{0x4B};
    for (const Bytes& r : records) {
        std::size_t pos = 0;
        // The body runs once even for an empty record, which gives two zero length bytes with
        // nothing between them.
        do {
            const std::size_t n = std::min<std::size_t>(128, r.size() - pos);
            // Strictly more than 128 bytes must remain: a record of 128 is one segment marked
            // 0x80, while one of 300 becomes 128, 128 and 44 bytes marked 0x81, 0x81 and 0x2C.
            const bool more = r.size() - pos > 128;
            const uint8_t len = more ? 0x81 : static_cast<uint8_t>(n);
            out.push_back(len);
            out.insert(out.end(), r.begin() + static_cast<std::ptrdiff_t>(pos),
                       r.begin() + static_cast<std::ptrdiff_t>(pos + n));
            out.push_back(len);
            pos += n;
        } while (pos < r.size());
    }
    out.push_back(0x82);
    return out;
}

// The counts come from the words of k itself, so they must be set before the call. Indices start
// at 1 and the component, surface or similar index runs fastest, so one column is complete before
// the next begins.
std::vector<Bytes> records_of_version(const KALO& k, int32_t v) {
    const int32_t n = k.word(1), ns = k.word(10), nv = k.word(11), na = k.word(14), nf = k.word(37);
    std::vector<Bytes> recs;

    // The same in all versions: 400 bytes of words, 400 of reals and 36 of names, 836 in total.
    Items r1;
    for (int32_t i = 1; i <= 100; ++i) r1.i32(k.word(i));
    for (int32_t i = 1; i <= 100; ++i) r1.f32(k.real(i));
    for (int32_t i = 1; i <= 3; ++i) r1.text(k.mask_file(i).view(), 12);
    recs.push_back(r1.b);

    // Record 2.
    Items r2;
    for (int32_t c = 1; c <= n; ++c) r2.i32(k.kind_flags(c));
    for (int32_t c = 1; c <= n; ++c) r2.i32(k.layer_count(c));
    // These 16 * ns bytes stand between the layer counts and the component values in versions 0
    // and 1.
    if (v <= 1) {  // the first surface block of the oldest files (its values do not count)
        for (int32_t col = 1; col <= 4; ++col)
            for (int32_t s = 1; s <= ns; ++s) r2.i32(-7777);
    }
    const int32_t values = v == 0 ? 7 : 8;
    for (int32_t col = 1; col <= values; ++col)
        for (int32_t c = 1; c <= n; ++c) r2.f32(k.comp_value(c, col));
    for (int32_t c = 1; c <= n; ++c) r2.text(k.comp_name(c).view(), 23);
    for (int32_t lv = 1; lv <= 4; ++lv)
        for (int32_t j = 1; j <= 12; ++j)
            for (int32_t c = 1; c <= n; ++c) r2.f32(k.layer_value(c, j, lv));
    for (int32_t j = 1; j <= 12; ++j)
        for (int32_t c = 1; c <= n; ++c) r2.text(k.layer_text(c, j).view(), 25);
    for (int32_t j = 1; j <= 12; ++j)
        for (int32_t c = 1; c <= n; ++c) r2.text(k.material_code(c, j).view(), 27);
    for (int32_t col = 1; col <= (v <= 1 ? 4 : 6); ++col)
        for (int32_t s = 1; s <= ns; ++s) r2.i32(k.surf_word(s, col));
    for (int32_t col = 1; col <= 3; ++col)
        for (int32_t s = 1; s <= ns; ++s) r2.f32(k.surf_value(s, col));
    for (int32_t s = 1; s <= ns; ++s) r2.text(k.surf_text(s).view(), 15);
    recs.push_back(r2.b);

    // Record 3.
    Items r3;
    for (int32_t col = 1; col <= (v <= 1 ? 2 : 5); ++col)
        for (int32_t i = 1; i <= nv; ++i) r3.f32(k.vol_value(i, col));
    for (int32_t i = 1; i <= nv; ++i) r3.text(k.vol_text(i).view(), 20);
    for (int32_t j = 1; j <= 12; ++j)
        for (int32_t c = 1; c <= n; ++c) r3.u8(k.pattern(c, j));
    for (int32_t c = 1; c <= n; ++c) r3.i32(k.side_temp(c, 1));
    for (int32_t c = 1; c <= n; ++c) r3.i32(k.side_temp(c, 2));
    for (int32_t c = 1; c <= n; ++c) r3.i32(k.split_layer(c));
    for (int32_t c = 1; c <= n; ++c) r3.i32(k.type_bits(c));
    for (int32_t col = 1; col <= 10; ++col)
        for (int32_t c = 1; c <= n; ++c) r3.f32(k.insert_value(c, col));
    for (int32_t c = 1; c <= n; ++c) r3.i32(k.flag3(c));
    for (int32_t c = 1; c <= n; ++c) r3.i32(k.zone_layer(c, 1));
    for (int32_t c = 1; c <= n; ++c) r3.i32(k.zone_layer(c, 2));
    // The version conditions add up: version 7 also carries the blocks of 2, 4 and 5, in this
    // order.
    if (v >= 2) {
        for (int32_t i = 1; i <= nv; ++i) r3.u8(k.vol_kind(i));
        for (int32_t c = 1; c <= n; ++c) r3.text(k.comp_text(c, 1).view(), 30);
        for (int32_t c = 1; c <= n; ++c) r3.text(k.comp_text(c, 2).view(), 30);
        for (int32_t a = 1; a <= na; ++a) r3.u8(k.area_kind(a));
        for (int32_t col = 1; col <= 4; ++col)
            for (int32_t a = 1; a <= na; ++a) r3.f32(k.area_value(a, col));
        for (int32_t a = 1; a <= na; ++a) r3.text(k.area_text(a).view(), 20);
    }
    if (v >= 4)
        for (int32_t c = 1; c <= n; ++c) r3.u8(k.sub_kind(c));
    if (v >= 5) {
        for (int32_t f = 1; f <= 2; ++f)
            for (int32_t j = 1; j <= 12; ++j)
                for (int32_t c = 1; c <= n; ++c) r3.f32(k.vapour(c, j, f));
        for (int32_t c = 1; c <= n; ++c) r3.u8(k.cond_flags(c));
    }
    if (v >= 7)
        for (int32_t i = 1; i <= 6; ++i) r3.text(k.text_line(i).view(), 30);
    recs.push_back(r3.b);

    // Below version 9 the file has three records, not an empty fourth one.
    if (v < 9) return recs;
    // Record 4.
    Items r4;
    for (int32_t col = 1; col <= 8; ++col)
        for (int32_t c = 1; c <= n; ++c) r4.i16(k.climate(c, col));
    for (int32_t col = 1; col <= 2; ++col)
        for (int32_t c = 1; c <= n; ++c) r4.i16(k.period_hours(c, col));
    for (int32_t c = 1; c <= n; ++c) r4.u8(k.boundary_layer(c));
    if (v >= 10)
        for (int32_t i = 1; i <= 4; ++i) r4.text(k.preparer(i).view(), 30);
    if (v >= 12) {
        for (int32_t col = 1; col <= 4; ++col)
            for (int32_t f = 1; f <= nf; ++f) r4.i16(k.facade_int(f, col));
        for (int32_t col = 1; col <= 3; ++col)
            for (int32_t f = 1; f <= nf; ++f) r4.f32(k.facade_value(f, col));
    }
    recs.push_back(r4.b);
    return recs;
}

KALO empty_area() {
    KALO k{};
    // Temperatures are in tenths of a degree and humidities in percent: -100 is -10.0 °C, 80 is 80
    // %.
    const int16_t climate[8] = {-100, 200, 80, 50, 120, 120, 70, 70};
    for (int32_t c = 1; c <= 50; ++c) {
        for (int32_t j = 1; j <= 8; ++j) k.climate(c, j) = climate[j - 1];
        k.period_hours(c, 1) = 1440;
        k.period_hours(c, 2) = 2160;
    }
    return k;
}

}  // namespace workfile_test
