// The line writer of the thermal listings (KALON1's input listing, KMP's
// database print): mask lines overlaid with values at fixed columns.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/files/layout.h"
#include "framework/files/print.h"
#include "framework/project/inialr.h"
#include "framework/screen/rdmsk.h"
#include "incl/kalo.h"
#include "platform/win/text.h"

// Listing lines are written 66 characters wide unless said.
inline constexpr int32_t kListingWidth = 66;

// A listing's writer: one 80-character line buffer filled from the lines
// of the print-text mask file (kalo.mask_file(2)) and values by their
// layout formats, written through the print unit; the first failed write
// is kept in the status.
class ListingWriter {
public:
    explicit ListingWriter(int32_t& status) : status_(status) { status_ = 0; }

    Text<80> line;

    void mask(int32_t m) { rdmsk(kalo.mask_file(2), m); }
    // The buffer := mask line l (blank outside 1 to 24).
    void take(int32_t l) { line = l >= 1 && l <= 24 ? msktxt(l) : Text<80>(); }
    void clear() { line = Text<80>(); }
    // Text from column `col` to column `to` (80 when not given), blank-padded.
    void text(int32_t col, std::string_view s, int32_t to = 80) {
        line.set_slice(static_cast<std::size_t>(col), static_cast<std::size_t>(to), s);
    }
    void mask_text(int32_t col, int32_t l, int32_t to = 80) { text(col, l >= 1 && l <= 24 ? msktxt(l).view() : "", to); }
    void blank(int32_t from, int32_t to) { text(from, "", to); }
    // A value in the columns of its format from column `col`; with to_end
    // the columns behind it are blanked. A real that is not a finite number
    // shows as dashes of the field width.
    void value(int32_t col, std::string_view format, float v, bool to_end = false) {
        const int32_t w = field_width(format);
        put(col, std::isfinite(v) ? fmt_line(format, v) : std::string(static_cast<std::size_t>(w), '-'), w, to_end);
    }
    void value(int32_t col, std::string_view format, int32_t v, bool to_end = false) {
        put(col, fmt_line(format, v), field_width(format), to_end);
    }

    void write(int32_t n = kListingWidth) { keep(Fnwz7(n, line.view())); }
    void write_mask(int32_t l, int32_t n = kListingWidth) {
        take(l);
        write(n);
    }
    void blank_line() { keep(Fnwz7(1, " ")); }
    void record(int32_t mode, int32_t value) {
        int32_t result = 0;
        keep(Zeilzn(mode, value, result, 1, " "));
    }
    void record(int32_t mode, int32_t value, int32_t length, std::string_view text) {
        int32_t result = 0;
        keep(Zeilzn(mode, value, result, length, text));
    }
    // Control record (30, 0) with mask line l cut after its last non-blank
    // among the first 66 characters.
    void heading(int32_t l) {
        Text<80> t = msktxt(l);
        const int32_t n = Lastnb(kListingWidth, t);
        record(30, 0, n, t.view());
    }
    void keep(int32_t io) {
        if (status_ == 0) status_ = io;
    }

private:
    static int32_t field_width(std::string_view format) {
        // "(Fw.d)", "(Iw)", "(Iw.m)", "(Ew.d)": the digits after the letter.
        int32_t w = 0;
        for (std::size_t i = 2; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i)
            w = w * 10 + (format[i] - '0');
        return w;
    }
    void put(int32_t col, const std::string& s, int32_t w, bool to_end) {
        text(col, s, to_end ? 80 : col + w - 1);
    }

    int32_t& status_;
};
