// The line writer of the thermal listings (the input-data listing Kaloi and
// KALON2's result listing): one 80-character line buffer built from a line of
// the current print mask with values written at fixed columns, printed 66
// characters long on the current list unit (framework/files/print.h).
//
// A value takes the columns of its format from its first column; "to_end"
// blanks the rest of the line behind it too, so that a range that runs to
// column 80 clears the mask text there, and the order of the writes counts.
// A real that is not a finite number shows as dashes of its field width.
//
// A mask that the print mask file lacks gives blank lines, never the lines
// of the mask read before it.
//
// A writer given a mask cache reads each mask of the print mask file once
// for the cache's life and takes its lines from the cache after that (a
// print of many entries reads the same masks for each); routines that take
// mask lines themselves need the mask read for them (load).
//
// The first failed write is kept in the status word handed in (0 until a
// write fails).
#pragma once

#include <cmath>
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <string_view>

#include "framework/files/layout.h"
#include "framework/files/print.h"
#include "framework/project/inialr.h"
#include "framework/screen/rdmsk.h"
#include "incl/kalo.h"
#include "platform/win/text.h"

class ListingWriter {
public:
    using Line = Text<80>;
    static constexpr int32_t kWidth = 66;

    // The masks read, by mask file and number: found, and the text lines.
    struct CachedMask {
        bool found = false;
        int32_t count = 0;  // its text lines
        std::array<Line, 24> lines;
    };
    using MaskCache = std::map<std::pair<std::string, int32_t>, CachedMask>;

    explicit ListingWriter(int32_t& status, MaskCache* cache = nullptr) : status_(status), cache_(cache) {
        status_ = 0;
    }

    Line line;

    // Mask m of the print mask file (the second mask-file name of KALO):
    // read, or taken from the cache.
    void mask(int32_t m);
    // Reads mask m into the mask area whether cached or not.
    void load(int32_t m);
    bool mask_found() const { return mask_found_; }
    // Text line l of the current mask (blank outside 1 to 24 or when the
    // mask is missing).
    Line mask_line(int32_t l) const;
    // The buffer := mask line l.
    void take(int32_t l) { line = mask_line(l); }
    void clear() { line = Line(); }
    // Text from column `col` to column `to` (80 when not given), blank-padded.
    void text(int32_t col, std::string_view s, int32_t to = 80) {
        line.set_slice(static_cast<std::size_t>(col), static_cast<std::size_t>(to), s);
    }
    void mask_text(int32_t col, int32_t l, int32_t to = 80) { text(col, mask_line(l).view(), to); }
    void blank(int32_t from, int32_t to) { text(from, "", to); }
    void value(int32_t col, std::string_view format, float v, bool to_end = false) {
        const int32_t w = field_width(format);
        put(col, std::isfinite(v) ? fmt_line(format, v) : dashes(w), w, to_end);
    }
    void value(int32_t col, std::string_view format, double v, bool to_end = false) {
        const int32_t w = field_width(format);
        put(col, std::isfinite(v) ? fmt_line(format, v) : dashes(w), w, to_end);
    }
    void value(int32_t col, std::string_view format, int32_t v, bool to_end = false) {
        put(col, fmt_line(format, v), field_width(format), to_end);
    }
    // Dashes over the field of the format (a value that cannot be computed).
    void dashes(int32_t col, std::string_view format, bool to_end = false) {
        const int32_t w = field_width(format);
        put(col, dashes(w), w, to_end);
    }

    void write(int32_t n = kWidth) { keep(Fnwz7(n, line.view())); }
    void write_mask(int32_t l, int32_t n = kWidth) {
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
        Line t = mask_line(l);
        const int32_t n = Lastnb(kWidth, t);
        record(30, 0, n, t.view());
    }
    void keep(int32_t io) {
        if (status_ == 0) status_ = io;
    }
    int32_t status() const { return status_; }

    // "(Fw.d)", "(Iw)", "(Iw.m)", "(Ew.d)", "(Ew.dEe)": the digits after the letter.
    static int32_t field_width(std::string_view format) {
        int32_t w = 0;
        for (std::size_t i = 2; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i)
            w = w * 10 + (format[i] - '0');
        return w;
    }

private:
    static std::string dashes(int32_t w) { return std::string(static_cast<std::size_t>(w), '-'); }
    void put(int32_t col, const std::string& s, int32_t w, bool to_end) {
        text(col, s, to_end ? 80 : col + w - 1);
    }

    int32_t& status_;
    MaskCache* cache_ = nullptr;
    const CachedMask* cached_ = nullptr;
    const std::pair<std::string, int32_t>* cached_key_ = nullptr;
    bool mask_found_ = true;
};
