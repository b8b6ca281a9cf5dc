// The format interpreter: the fixed-column layouts ("(I4)", "(F8.2)",
// "('dat',I4.4,'.',I3.3)", "(10G15.7)", ...) in which every text line of the
// files, listings, masks and metafiles is written and read. Layouts arrive as
// text at run time (mask lines and configuration carry them), so a layout is
// parsed once into a list of descriptors; a writer and a reader walk that list
// through one cursor.
//
// Notation (letters in upper or lower case; blanks outside quotes are ignored):
//   Iw, Iw.m     integer in w columns, right-aligned; .m: at least m digits,
//                zero-filled ("(I2.2)" of 5 is "05"); Iw.0 of 0 is w blanks
//   Fw.d         fixed point, d decimals
//   Ew.d, Ew.dEe exponent form .ddddE+xx (e: digits of the exponent)
//   Gw.d, Gw.dEe general form (below)
//   A, Aw        text; A alone takes the item's (the target's) full length
//   nX, X        n columns further (1 without n)
//   '...' "..."  a literal; a doubled quote stands for one quote
//   /            ends the line; commas around it may be left out; r/ = r lines
//   r(...)       a group repeated r times; rI4, r(...), 80A1 repeat a field
// Anything after the parenthesis that closes the layout is ignored. The
// descriptors T, TL, TR, P, BN, BZ, S, SP, SS, ':', H and others are not used
// by the system and are refused with a parse error.
//
// Walking the list: each item takes the next field descriptor; literals, X
// and / on the way are done as they are met. At the end of a statement the
// list goes on up to the next field descriptor or the closing parenthesis, so
// trailing literals are written ("(f10.2,'0')" writes the number and a 0) and
// "(X)" alone writes an empty line. Items left at the closing parenthesis
// start a new line and go back to the opening parenthesis of the last group
// on the top level (with its repeat count), or to the start without such a
// group (reversion: "(80A1)" with 100 characters writes 80 and then 20).
//
// Writing rules, decided once:
//   - Rounding: the exact decimal value of the binary float or double is
//     rounded half away from zero at the last written digit (F4.1 of 0.25 is
//     "  .3", of the float 0.15 (0.1500000059...) "  .2", of the double 0.15
//     (0.1499999999...) "  .1"). No multiply-and-floor anywhere.
//   - No zero before the decimal point: a value below 1 is written ".500" in
//     F, G and E forms, even where the field has room ("(10G15.7)" of 0.5 is
//     "    .5000000    ", of 123456789.0 "   .1234568E+09"; "(F20.3)" of 0.05
//     is 16 blanks and ".050"). The one exception is Fw.0 of a value below
//     0.5, written "0." so that the field holds a digit.
//   - E form: a point, d digits, "E", the sign and two exponent digits;
//     exponents of three digits drop the "E" (".1234+100"); Ew.dEe writes e
//     exponent digits. "(E8.3)" of 12345 is ".123E+05" (all 8 columns),
//     "(E7.2)" of 999.5 is ".10E+04". Ew.0 cannot be written (an error).
//   - G form (Fortran 90): when the value rounded to d significant digits is
//     at least 0.1 and below 10**d it is written in F form with d - k decimals
//     (k digits before the point) in w - 4 columns followed by 4 blanks (e + 2
//     with Ee); otherwise in E form. Zero is written F form with d - 1
//     decimals. An integer item under G is written as Iw, a text as Aw.
//   - A value that does not fit its field writes w asterisks ("(I4)" of 10000
//     is "****", "(F8.2)" of -1.2E38 is "********").
//   - Negative zero, and a negative value that rounds to zero, are written
//     without a minus sign ("(F6.2)" of -0.001 is "   .00").
//   - NaN is written "NaN", infinities "Infinity" / "-Infinity", or "Inf" /
//     "-Inf" when the long form does not fit, right-aligned; asterisks when
//     neither fits.
//   - Text items are written byte for byte (DOS code page). Aw with w above
//     the text's length puts blanks in front, with w below it takes the
//     first w characters.
//   - Positioning: X only moves the column. Blanks that X leaves at the end
//     of a line are not part of the line (a written line ends at its last
//     written character), as the formatted files want it.
//   - An item whose kind does not fit its descriptor (a real for I, an
//     integer for F, E or A, a text for a number) is an error (LayoutError),
//     as in the Fortran run time.
//
// Reading rules:
//   - A line shorter than the fields is read as padded with blanks.
//   - Numeric fields ignore blanks ("1 2" reads 12, "12   " reads 12);
//     an all-blank field reads as 0.
//   - F, E and G: a point in the field fixes the decimals; without one the
//     last d digits are decimals (F8.3 of "   12345" is 12.345). Exponents
//     "1.5E3", "1.5e+03", "1.5D3", "1.5+03" are accepted.
//   - A comma ends a numeric field early; the next field begins after it
//     ("(E20.0)" of "12.5," is 12.5; "(2I5)" of "1,2" is 1 and 2).
//   - I takes a sign and digits only; a value outside the target's range
//     (int32 or int16) is an error, never wraps. A real outside the range of
//     float or double is an error; a value too small for it reads as 0.
//   - Aw into a target of length n: w >= n takes the rightmost n characters
//     of the field, w < n takes the w characters and pads with blanks. A
//     alone: w = n. For a std::string target A alone takes the rest of the
//     line and Aw takes w characters.
//   - X and literals skip their columns; / and reversion move to the next
//     line. A statement always takes at least one line ("(1X)" with no items
//     skips a line).
//   - An unreadable field, or a target whose kind does not fit its
//     descriptor, ends the statement with status kLayoutBad and a
//     LayoutError with the column (in the line, or in the layout for a kind
//     mismatch); the lines run out: status kLayoutEnd. Neither throws.
//
// Bounds, so that a hostile layout cannot run away: repeat counts at most
// kLayoutMaxRepeat, field widths and X counts at most kLayoutMaxWidth, groups
// nested at most kLayoutMaxDepth deep, lines at most kLayoutMaxLine columns,
// at most kLayoutMaxSteps descriptors done between two fields (a repeated /
// counting once for every line it ends).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/win/text.h"

inline constexpr int32_t kLayoutMaxRepeat = 10000;
inline constexpr int32_t kLayoutMaxWidth = 4096;
inline constexpr int32_t kLayoutMaxDepth = 16;
inline constexpr int32_t kLayoutMaxLine = 65536;
inline constexpr int32_t kLayoutMaxSteps = 100000;

// Read status (as an I/O status word: 0 success, negative end of file,
// positive error).
inline constexpr int32_t kLayoutOk = 0;
inline constexpr int32_t kLayoutEnd = -1;
inline constexpr int32_t kLayoutBad = 1;

// The one error of the interpreter: a bad layout, an unreadable field or an
// item that does not fit its descriptor. The column is 1-based, in the layout
// text (where() == in_layout) or in the line read (in_line).
class LayoutError : public std::runtime_error {
public:
    enum class Where : int32_t { in_layout, in_line };
    LayoutError(Where where, int32_t column, std::string message);
    Where where() const { return where_; }
    int32_t column() const { return column_; }
    const std::string& message() const { return message_; }

private:
    Where where_;
    int32_t column_;
    std::string message_;
};

struct LayoutData;

// A parsed layout. Copies are cheap and share the descriptor list.
class Layout {
public:
    // Throws LayoutError for a bad layout.
    static Layout parse(std::string_view text);
    // The same without throwing; the error goes to *error when given.
    static std::optional<Layout> try_parse(std::string_view text, LayoutError* error = nullptr);

    const std::string& text() const;
    const LayoutData& data() const { return *data_; }

private:
    explicit Layout(std::shared_ptr<const LayoutData> d) : data_(std::move(d)) {}
    std::shared_ptr<const LayoutData> data_;
};

// Where the walk stands in the descriptor list (shared by writer and reader).
class LayoutCursor {
public:
    struct Sink {
        virtual void skip(int32_t columns) = 0;
        virtual void literal(std::string_view text) = 0;
        virtual void new_line() = 0;

    protected:
        ~Sink() = default;
    };
    // Index of the next field descriptor; the descriptors before it are done
    // through the sink. With items == false the walk stops at a field or at
    // the closing parenthesis (end of statement) and returns -1; with true it
    // reverts at the closing parenthesis. Throws LayoutError.
    int32_t next(const LayoutData& d, Sink& sink, bool items);

private:
    struct Frame {
        int32_t open;
        int32_t left;
    };
    int32_t pc_ = 1;
    int32_t rep_left_ = 0;
    int32_t depth_ = 0;
    std::array<Frame, kLayoutMaxDepth> frames_{};
};

// A decimal value 0.digits x 10^exp; no digits for zero.
struct LayoutDecimal {
    std::string digits;
    int32_t exp = 0;
    bool zero() const { return digits.empty(); }
};

// A finite a >= 0 rounded half away from zero on its exact decimal value, to
// count decimals (fixed) or to count significant digits: the digits of the
// F, E and G forms.
LayoutDecimal round_decimal(double a, bool fixed, int32_t count);

// An item to write: integers, reals, texts (bytes; Text<N> converts).
using LayoutItem = std::variant<int32_t, int16_t, float, double, std::string_view>;

// One write statement: items one after another, then finish() for the lines.
// A kind mismatch or a line over the bounds throws LayoutError; after that the
// writer throws the same error again on every call.
class LayoutWriter : private LayoutCursor::Sink {
public:
    explicit LayoutWriter(Layout layout);
    LayoutWriter& operator<<(const LayoutItem& item);
    // Ends the statement: the trailing literals, X and / are done; returns
    // the lines (at least one).
    std::vector<std::string> finish();

private:
    void skip(int32_t columns) override;
    void literal(std::string_view text) override;
    void new_line() override;
    void emit(std::string_view s);
    [[noreturn]] void fail(const LayoutError& e);

    Layout layout_;
    LayoutCursor cursor_;
    std::vector<std::string> lines_;
    std::string cur_;
    int32_t pos_ = 0;
    std::optional<LayoutError> error_;
    bool done_ = false;
};

// One-shot write: the lines of the items.
std::vector<std::string> layout_write(const Layout& layout, std::span<const LayoutItem> items);

// The layout of a format text, parsed once per thread and kept (a small
// cache). Throws LayoutError for a bad layout.
Layout layout_cached(std::string_view format);

// The common one-line case: fmt_line("(I4,F8.2)", n, x). Throws LayoutError
// for a bad layout, a kind mismatch, or a layout that writes several lines.
template <typename... T>
std::string fmt_line(std::string_view format, const T&... items) {
    const std::array<LayoutItem, sizeof...(T)> list{LayoutItem(items)...};
    std::vector<std::string> lines = layout_write(layout_cached(format), list);
    if (lines.size() != 1) {
        throw LayoutError(LayoutError::Where::in_layout, 1, "layout writes more than one line");
    }
    return std::move(lines.front());
}

// A target to read into. A span of chars is a fixed-length text.
using LayoutTarget = std::variant<int32_t*, int16_t*, float*, double*, std::span<char>, std::string*>;

// Gives the next line; false at the end of the file.
using LayoutLineSource = std::function<bool(std::string&)>;

// One read statement. Targets are filled one after another; after the first
// failure the rest are left unchanged. Never throws.
class LayoutReader : private LayoutCursor::Sink {
public:
    LayoutReader(Layout layout, LayoutLineSource source);
    LayoutReader& operator>>(const LayoutTarget& target);
    LayoutReader& operator>>(int32_t& v) { return *this >> LayoutTarget(&v); }
    LayoutReader& operator>>(int16_t& v) { return *this >> LayoutTarget(&v); }
    LayoutReader& operator>>(float& v) { return *this >> LayoutTarget(&v); }
    LayoutReader& operator>>(double& v) { return *this >> LayoutTarget(&v); }
    LayoutReader& operator>>(std::string& v) { return *this >> LayoutTarget(&v); }
    template <std::size_t N>
    LayoutReader& operator>>(Text<N>& t) {
        return *this >> LayoutTarget(std::span<char>(t.data(), N));
    }
    // Ends the statement: takes the line if none was taken yet and does the
    // trailing X and /. Returns the status.
    int32_t finish();
    int32_t status() const { return status_; }
    const std::optional<LayoutError>& error() const { return error_; }

private:
    void skip(int32_t columns) override;
    void literal(std::string_view text) override;
    void new_line() override;
    bool take_line();
    void read_field(int32_t node, const LayoutTarget& target);

    Layout layout_;
    LayoutLineSource source_;
    LayoutCursor cursor_;
    std::string line_;
    int32_t pos_ = 0;
    bool started_ = false;
    bool finished_ = false;
    int32_t status_ = kLayoutOk;
    std::optional<LayoutError> error_;
};

// One-shot read; returns the status, the error to *error when given.
int32_t layout_read(const Layout& layout, const LayoutLineSource& source, std::span<const LayoutTarget> targets,
                    LayoutError* error = nullptr);

// Reading one line (an internal read): fmt_read("(I2,I4)", line, a, b).
// Throws LayoutError for a bad layout only; returns the read status.
template <typename... T>
int32_t fmt_read(std::string_view format, std::string_view line, T&... targets) {
    bool given = false;
    LayoutReader r(layout_cached(format), [&given, line](std::string& out) {
        if (given) return false;
        given = true;
        out.assign(line);
        return true;
    });
    (r >> ... >> targets);
    return r.finish();
}
