// The item lists of the work file "ARB1" for every version, walked by the
// writer (Klns) and the reader (Klnl) alike, so that the two cannot drift
// apart. IO is a transfer with item(int32_t&), item(int16_t&), item(float&),
// item(uint8_t&) and item(Text<N>&); the writer puts each item, the reader
// gets it. The counts that size the tables are taken from the header words,
// which record 1 brings before any table; the caller has checked them.
#pragma once

#include <cstdint>

#include "incl/kalo.h"

namespace workfile_layout {

// Rows 1..count of a one-column table.
template <class IO, class T, int32_t N>
void rows(IO& io, Table1<T, N>& t, int32_t count) {
    for (int32_t i = 1; i <= count; ++i) io.item(t(i));
}

// Columns first..last of a table, each with its rows 1..count.
template <class IO, class T, int32_t N1, int32_t N2>
void columns(IO& io, Table2<T, N1, N2>& t, int32_t count, int32_t first, int32_t last) {
    for (int32_t j = first; j <= last; ++j)
        for (int32_t i = 1; i <= count; ++i) io.item(t(i, j));
}

template <class IO, class T, int32_t N1, int32_t N2, int32_t N3>
void columns3(IO& io, Table3<T, N1, N2, N3>& t, int32_t count) {
    for (int32_t k = 1; k <= N3; ++k)
        for (int32_t j = 1; j <= N2; ++j)
            for (int32_t i = 1; i <= count; ++i) io.item(t(i, j, k));
}

// Header words, header reals, the three mask-file names.
template <class IO>
void record1(IO& io, KALO& k) {
    rows(io, k.word, KALO::kWords);
    rows(io, k.real, KALO::kReals);
    rows(io, k.mask_file, KALO::kMaskFiles);
}

template <class IO>
void record2(IO& io, KALO& k, int32_t version) {
    const int32_t n = k.word(KALO::kWordComponents);
    const int32_t s = k.word(KALO::kWordSurfaces);
    const bool oldest = version <= 1;
    rows(io, k.kind_flags, n);
    rows(io, k.layer_count, n);
    // Versions 0 and 1 held a first block of four surface columns here; it
    // is read and then overwritten by the surface columns further on.
    if (oldest) columns(io, k.surf_word, s, 1, 4);
    columns(io, k.comp_value, n, 1, version == 0 ? 7 : KALO::kCompValues);
    rows(io, k.comp_name, n);
    columns3(io, k.layer_value, n);
    columns(io, k.layer_text, n, 1, KALO::kLayers);
    columns(io, k.material_code, n, 1, KALO::kLayers);
    columns(io, k.surf_word, s, 1, oldest ? 4 : KALO::kSurfWords);
    columns(io, k.surf_value, s, 1, KALO::kSurfValues);
    rows(io, k.surf_text, s);
}

template <class IO>
void record3(IO& io, KALO& k, int32_t version) {
    const int32_t n = k.word(KALO::kWordComponents);
    const int32_t v = k.word(KALO::kWordVolumes);
    columns(io, k.vol_value, v, 1, version <= 1 ? 2 : KALO::kVolValues);
    rows(io, k.vol_text, v);
    columns(io, k.pattern, n, 1, KALO::kLayers);
    // The integer table (c, 4): side temperatures, split layer, type bits.
    columns(io, k.side_temp, n, 1, 2);
    rows(io, k.split_layer, n);
    rows(io, k.type_bits, n);
    columns(io, k.insert_value, n, 1, KALO::kInsertValues);
    // The integer table (c, 3): third flag word, the two zone layers.
    rows(io, k.flag3, n);
    columns(io, k.zone_layer, n, 1, 2);
    if (version <= 1) return;

    const int32_t a = k.word(KALO::kWordAreaRows);
    rows(io, k.vol_kind, v);
    columns(io, k.comp_text, n, 1, 2);
    rows(io, k.area_kind, a);
    columns(io, k.area_value, a, 1, KALO::kAreaValues);
    rows(io, k.area_text, a);
    if (version <= 3) return;
    rows(io, k.sub_kind, n);
    if (version <= 4) return;
    columns3(io, k.vapour, n);
    rows(io, k.cond_flags, n);
    if (version <= 6) return;
    rows(io, k.text_line, KALO::kTextLines);
}

// Versions 9 and above.
template <class IO>
void record4(IO& io, KALO& k, int32_t version) {
    const int32_t n = k.word(KALO::kWordComponents);
    columns(io, k.climate, n, 1, KALO::kClimateValues);
    columns(io, k.period_hours, n, 1, KALO::kPeriods);
    rows(io, k.boundary_layer, n);
    if (version <= 9) return;
    rows(io, k.preparer, KALO::kPreparerLines);
    if (version <= 11) return;
    const int32_t f = k.word(KALO::kWordFacades);
    columns(io, k.facade_int, f, 1, KALO::kFacadeInts);
    columns(io, k.facade_value, f, 1, KALO::kFacadeValues);
}

}  // namespace workfile_layout
