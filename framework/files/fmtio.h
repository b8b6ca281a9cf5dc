// Formatted transfers on units: a write statement puts the lines of its
// layout on the unit's formatted file, a read statement takes its lines from
// there. The I/O status is returned: 0, -1 end of file, or an error number
// (the record layer's, or iostat::bad_field for a field or item the layout
// cannot take; the LayoutError then goes to *error when given).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "framework/files/layout.h"
#include "framework/files/units.h"

namespace iostat {
inline constexpr int32_t bad_field = 6460;  // a layout error, an unreadable field
}

int32_t unit_write(int32_t unit, const Layout& layout, std::span<const LayoutItem> items,
                   LayoutError* error = nullptr);
int32_t unit_read(int32_t unit, const Layout& layout, std::span<const LayoutTarget> targets,
                  LayoutError* error = nullptr);

// write(unit, format) items...
template <typename... T>
int32_t write_fmt(int32_t unit, std::string_view format, const T&... items) {
    const std::array<LayoutItem, sizeof...(T)> list{LayoutItem(items)...};
    try {
        return unit_write(unit, layout_cached(format), list);
    } catch (const LayoutError&) {
        return iostat::bad_field;
    }
}

inline LayoutTarget layout_target(int32_t& v) { return &v; }
inline LayoutTarget layout_target(int16_t& v) { return &v; }
inline LayoutTarget layout_target(float& v) { return &v; }
inline LayoutTarget layout_target(double& v) { return &v; }
inline LayoutTarget layout_target(std::string& v) { return &v; }
template <std::size_t N>
LayoutTarget layout_target(Text<N>& t) {
    return std::span<char>(t.data(), N);
}

// read(unit, format) targets...
template <typename... T>
int32_t read_fmt(int32_t unit, std::string_view format, T&... targets) {
    const std::array<LayoutTarget, sizeof...(T)> list{layout_target(targets)...};
    try {
        return unit_read(unit, layout_cached(format), list);
    } catch (const LayoutError&) {
        return iostat::bad_field;
    }
}
