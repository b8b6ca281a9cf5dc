// The format interpreter: parser, cursor, writer and reader. The rules are in
// layout.h.
#include "framework/files/layout.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>
#include <utility>

// ---------------------------------------------------------------------------
// Descriptor list

enum class Op : uint8_t { I, F, E, G, A, X, Lit, Slash, Open, Close };

// One descriptor of a parsed layout. Groups are kept flat in the list: an Open node carries the
// repeat count, its Close follows later, and the cursor moves between them by index.
struct LayoutNode {
    explicit LayoutNode(Op o) : op(o) {}
    Op op;
    int32_t repeat = 1;  // fields, groups and /; the column count for X
    int32_t w = 0;       // width (0 for A without width)
    int32_t d = 0;       // decimals; minimum digits for I
    int32_t e = 0;       // exponent digits (0 = the default form)
    bool has_m = false;  // I with .m
    int32_t column = 0;  // 1-based column in the layout text
    int32_t match = 0;   // Open: index of its Close
    std::string lit;
};

// The result of parse_layout. The cursor takes it by const reference and keeps its own position
// and counts, so one parsed layout can serve many statements.
struct LayoutData {
    std::string text;
    std::vector<LayoutNode> nodes;  // [0] the outer Open, back() its Close
    int32_t revert_to = 1;          // where reversion goes on
    bool revert_has_field = false;  // a field between revert_to and the end
};

// The base class is initialised before the members, so message is read for the what() text before
// it is moved into message_.
LayoutError::LayoutError(Where where, int32_t column, std::string message)
    : std::runtime_error(message + (where == Where::in_layout ? " (layout column " : " (line column ") +
                         std::to_string(column) + ")"),
      where_(where),
      column_(column),
      message_(std::move(message)) {}

namespace {

[[noreturn]] void layout_fail(int32_t column, const std::string& message) {
    throw LayoutError(LayoutError::Where::in_layout, column, message);
}

bool is_field(Op op) { return op == Op::I || op == Op::F || op == Op::E || op == Op::G || op == Op::A; }

// Reads the layout text character by character, blanks outside quotes skipped.
class Scanner {
public:
    explicit Scanner(std::string_view t) : t_(t) {}
    // Next non-blank character (0 at the end) and its 1-based column.
    char peek() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t')) ++i_;
        // The NUL stands for the end of the text; parse_layout reports it as a missing closing
        // parenthesis.
        return i_ < t_.size() ? t_[i_] : '\0';
    }
    char peek_upper() {
        const char c = peek();
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    int32_t column() {
        // The peek moves past blanks first, so the column reported is that of the next character
        // and not of a blank before it.
        peek();
        return static_cast<int32_t>(i_) + 1;
    }
    // Has to follow a peek (at_digit and column do one too); otherwise it could step over a blank
    // instead of the character meant.
    void advance() { ++i_; }
    bool at_digit() {
        const char c = peek();
        return c >= '0' && c <= '9';
    }
    // An unsigned number (blanks between digits ignored), at most limit.
    int32_t number(int32_t limit, const char* what) {
        const int32_t col = column();
        if (!at_digit()) layout_fail(col, std::string("number expected for ") + what);
        int64_t v = 0;
        while (at_digit()) {
            v = v * 10 + (t_[i_] - '0');
            // Tested after each digit, so v stays below ten times the limit plus ten and a long
            // row of digits cannot overflow. As at_digit skips blanks, "1 2" reads as 12.
            if (v > limit) layout_fail(col, std::string(what) + " above " + std::to_string(limit));
            advance();
        }
        return static_cast<int32_t>(v);
    }
    // A quoted literal; the opening quote is the current character.
    std::string quoted() {
        const int32_t col = column();
        const char q = t_[i_];
        ++i_;
        // From here the text is indexed directly instead of through peek, because blanks inside
        // quotes count. A doubled quote stands for one: 'it''s' gives it's.
        std::string s;
        for (;;) {
            if (i_ >= t_.size()) layout_fail(col, "quoted text not closed");
            const char c = t_[i_++];
            if (c == q) {
                if (i_ < t_.size() && t_[i_] == q) {
                    s += q;
                    ++i_;
                    continue;
                }
                return s;
            }
            s += c;
        }
    }

private:
    std::string_view t_;
    std::size_t i_ = 0;
};

// Builds the flat node list, one descriptor a turn. prev holds what stood before, for the comma
// rules, and open is a stack with the indices of the groups not yet closed. The loop ends at the
// parenthesis that closes the first one; text behind it is not read.
std::shared_ptr<LayoutData> parse_layout(std::string_view text) {
    auto data = std::make_shared<LayoutData>();
    data->text.assign(text);
    std::vector<LayoutNode>& nodes = data->nodes;
    Scanner s(text);
    if (s.peek() != '(') layout_fail(s.column(), "layout must begin with '('");
    nodes.push_back(LayoutNode(Op::Open));
    nodes.back().column = s.column();
    s.advance();

    // A comma is needed only between two descriptors: "(I4/F6.2)" and "(I4,/,F6.2)" are both
    // accepted, "(I4 F6.2)" is not.
    enum class Prev { open, comma, slash, item } prev = Prev::open;
    std::vector<int32_t> open{0};
    int32_t last_top_group = -1;
    for (;;) {
        const char c = s.peek_upper();
        const int32_t col = s.column();
        if (c == '\0') layout_fail(col, "closing parenthesis missing");
        if (c == ',') {
            if (prev == Prev::open || prev == Prev::comma) layout_fail(col, "comma without a descriptor before it");
            prev = Prev::comma;
            s.advance();
            continue;
        }
        if (c == ')') {
            if (prev == Prev::comma) layout_fail(col, "comma before ')'");
            if (prev == Prev::open) layout_fail(col, "empty group");
            s.advance();
            const int32_t o = open.back();
            open.pop_back();
            // The size before the push is the index that the Close node gets just below.
            nodes[static_cast<std::size_t>(o)].match = static_cast<int32_t>(nodes.size());
            LayoutNode n(Op::Close);
            n.column = col;
            nodes.push_back(n);
            if (open.empty()) break;
            if (open.size() == 1) last_top_group = o;
            prev = Prev::item;
            continue;
        }
        // Handled before the missing-comma test, since a slash may follow a descriptor directly. A
        // counted slash such as 2/ starts with a digit, so it does need the comma and is taken in
        // the switch.
        if (c == '/') {
            LayoutNode n(Op::Slash);
            n.column = col;
            nodes.push_back(n);
            s.advance();
            prev = Prev::slash;
            continue;
        }
        if (prev == Prev::item) layout_fail(col, "comma missing between descriptors");
        // A written count of 0 is refused, so 0 can mean that none was given; the quoted texts
        // need that difference.
        int32_t repeat = 0;
        if (s.at_digit()) {
            repeat = s.number(kLayoutMaxRepeat, "repeat count");
            if (repeat == 0) layout_fail(col, "repeat count 0");
        }
        const char k = s.peek_upper();
        const int32_t kcol = s.column();
        LayoutNode n(Op::X);
        n.column = kcol;
        n.repeat = repeat == 0 ? 1 : repeat;
        prev = Prev::item;
        switch (k) {
        case '(':
            // open already holds the outer parenthesis, so the limit counts the groups inside it,
            // and the cursor needs one frame more than kLayoutMaxDepth.
            if (static_cast<int32_t>(open.size()) > kLayoutMaxDepth) layout_fail(kcol, "groups nested too deep");
            s.advance();
            n.op = Op::Open;
            open.push_back(static_cast<int32_t>(nodes.size()));
            prev = Prev::open;
            break;
        case '/':
            s.advance();
            n.op = Op::Slash;
            prev = Prev::slash;
            break;
        case 'X':
            s.advance();
            n.op = Op::X;
            if (repeat > kLayoutMaxWidth) layout_fail(col, "X count above " + std::to_string(kLayoutMaxWidth));
            break;
        case '\'':
        case '"':
            if (repeat != 0) layout_fail(col, "repeat count before a quoted text");
            n.op = Op::Lit;
            n.lit = s.quoted();
            break;
        case 'I':
        case 'F':
        case 'E':
        case 'G':
        case 'A': {
            s.advance();
            n.op = k == 'I' ? Op::I : k == 'F' ? Op::F : k == 'E' ? Op::E : k == 'G' ? Op::G : Op::A;
            // A bare A keeps width 0: the writer then takes the whole text, the reader the length
            // of its target or the rest of the line.
            if (n.op == Op::A && !s.at_digit()) break;
            n.w = s.number(kLayoutMaxWidth, "field width");
            if (n.w == 0) layout_fail(kcol, "field width 0");
            if (n.op == Op::A) break;
            if (n.op == Op::I) {
                if (s.peek() == '.') {
                    s.advance();
                    n.has_m = true;
                    const int32_t mcol = s.column();
                    n.d = s.number(kLayoutMaxWidth, "digit count");
                    if (n.d > n.w) layout_fail(mcol, "more digits than the field width");
                }
                break;
            }
            if (s.peek() != '.') layout_fail(s.column(), "'.' and decimals expected");
            s.advance();
            n.d = s.number(kLayoutMaxWidth, "decimals");
            // E12.4E3 gives w 12, d 4 and e 3. Behind an F field the second E is left unread and
            // fails as a missing comma in the next turn.
            if ((n.op == Op::E || n.op == Op::G) && s.peek_upper() == 'E') {
                s.advance();
                n.e = s.number(9, "exponent digits");
                if (n.e == 0) layout_fail(s.column(), "exponent digits 0");
            }
            break;
        }
        // layout_fail does not return, so this case and those after it need no break.
        case 'H':
            layout_fail(kcol, "H descriptor not supported; use a quoted text");
        case 'T':
        case 'P':
        case 'B':
        case 'S':
        case ':':
        case '$':
        case '\\':
        case 'Q':
        case 'L':
        case 'D':
        case 'O':
        case 'Z':
            layout_fail(kcol, std::string("descriptor '") + k + "' not supported");
        case '\0':
            layout_fail(kcol, "closing parenthesis missing");
        default:
            layout_fail(kcol, std::string("unexpected character '") + k + "'");
        }
        nodes.push_back(std::move(n));
    }
    // Items left over at the end go on at the last group closed directly inside the outer
    // parenthesis, repeat count included. "(I4,2(F6.2,A))" has the nodes Open, I, Open, F, A,
    // Close, Close and goes on at node 2; without an inner group it is node 1.
    if (last_top_group >= 0) data->revert_to = last_top_group;
    for (std::size_t i = static_cast<std::size_t>(data->revert_to); i < nodes.size(); ++i) {
        // Without a field in the repeated part a leftover item could never be placed: in
        // "(I4,('x'))" the second item finds only the literal. The cursor tests this flag before
        // it reverts.
        if (is_field(nodes[i].op)) data->revert_has_field = true;
    }
    return data;
}

// ---------------------------------------------------------------------------
// Numbers to text

using Decimal = LayoutDecimal;

// Whether a finite a > 0 lies exactly halfway between two neighbours whose
// last digit stands at 10^-q. With a = m 2^e and m odd, a 10^q 2 is an odd
// integer exactly when e = -q - 1 and, for q < 0, 5^-q divides m.
bool is_tie(double a, int64_t q) {
    int e = 0;
    // frexp gives a fraction of at least 0.5 and below 1; times 2^53 it is whole without loss, and
    // the shift below makes it odd.
    auto m = static_cast<uint64_t>(std::ldexp(std::frexp(a, &e), 53));
    const int zeros = std::countr_zero(m);
    m >>= zeros;
    // 0.125 is 1 x 2^-3, so with q = 2 both sides are -3 and it lies halfway between 0.12 and
    // 0.13. 25 is odd with exponent 0, which fits q = -1, and 5 divides it: halfway between 20 and
    // 30.
    if (static_cast<int64_t>(e) - 53 + zeros != -q - 1) return false;
    if (q >= 0) return true;
    uint64_t five = 1;
    for (int64_t k = 0; k < -q; ++k) {
        if (five > m / 5) return false;  // a power of 5 above m cannot divide it
        five *= 5;
    }
    return m % five == 0;
}

// The correctly rounded digits of a > 0 (count decimals, or count
// significant digits) through std::to_chars, as 0.digits x 10^exp without
// leading zeros. Halfway cases come out rounded to even.
Decimal nearest_decimal(double a, bool fixed, int32_t count, std::string& buf) {
    buf.resize(static_cast<std::size_t>(count) + 330);  // 309 integer digits at most
    char* const b = buf.data();
    Decimal r;
    // The error code is not looked at, because the buffer has room for the longest integer part,
    // the point and the decimals asked for.
    const auto res = std::to_chars(b, b + buf.size(), a, fixed ? std::chars_format::fixed : std::chars_format::scientific,
                                   fixed ? count : count - 1);
    const char* p = b;
    if (fixed) {
        while (p < res.ptr && (*p == '0' || *p == '.')) ++p;
        for (; p < res.ptr; ++p)
            if (*p != '.') r.digits += *p;
        // 3.14159 with 2 decimals is written 3.14: digits 314, exp 3 - 2 = 1. 0.00456 with 3
        // decimals is written 0.005: digits 5, exp 1 - 3 = -2. A value rounded to nothing leaves
        // no digits.
        r.exp = static_cast<int32_t>(r.digits.size()) - count;
        return r;
    }
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.') r.digits += *p;
    int32_t x = 0;
    // from_chars takes a minus but no plus, so the plus is stepped over. The exponent read belongs
    // to d.ddd, one place off from 0.dddd: 1234.5 with 3 digits is 1.23e+03, so exp becomes 4.
    if (p + 1 < res.ptr) std::from_chars(p + (p[1] == '+' ? 2 : 1), res.ptr, x);
    r.exp = x + 1;
    return r;
}

// Adds one at the last digit, with the carry (a significant-digits form
// keeps its count of digits).
void round_up(Decimal& r, bool fixed) {
    // 299 becomes 300 within its length. 999 first becomes 000 and then 1000 with exp one higher;
    // the significant-digits form drops the last zero and keeps 100.
    auto k = static_cast<int64_t>(r.digits.size()) - 1;
    while (k >= 0 && r.digits[static_cast<std::size_t>(k)] == '9') r.digits[static_cast<std::size_t>(k--)] = '0';
    if (k >= 0) {
        ++r.digits[static_cast<std::size_t>(k)];
        return;
    }
    r.digits.insert(r.digits.begin(), '1');
    ++r.exp;
    if (!fixed) r.digits.pop_back();
}

}  // namespace

// std::to_chars gives the correctly rounded digits; only an exact halfway
// case differs (it goes to even), and those are found from the binary form.
// There the digits one place further are exact and end in the 5, which is
// rounded away from zero.
LayoutDecimal round_decimal(double a, bool fixed, int32_t count) {
    Decimal r;
    // Written as a negated comparison so that NaN is caught with zero; the empty result prints as
    // zero.
    if (!(a > 0) || count < 0 || (!fixed && count == 0)) return r;
    // Keeps its storage from call to call, and one buffer per thread means that callers in
    // different threads do not share it.
    thread_local std::string buf;
    r = nearest_decimal(a, fixed, count, buf);
    // The place of the last digit. 2500 to 1 digit first gives 2 with exp 4, so q = 1 - 4 = -3,
    // the thousands; it is a tie and the result becomes 3000.
    const int64_t q = fixed ? count : static_cast<int64_t>(count) - r.exp;
    if (!is_tie(a, q)) return r;
    // 0.125 with 2 decimals came out as 12; one place further it is 125, the 5 is dropped and
    // round_up makes 13.
    r = nearest_decimal(a, fixed, count + 1, buf);
    r.digits.pop_back();  // the exact 5; the place of the others stays
    // Happens for 0.5 with no decimals: its only digit was the 5, and the result is 1 with exp 1.
    if (r.digits.empty()) {
        r.digits = "1";  // half a unit of the last decimal
        ++r.exp;
        return r;
    }
    round_up(r, fixed);
    return r;
}

namespace {

std::string stars(int32_t w) { return std::string(static_cast<std::size_t>(w), '*'); }

std::string right(std::string s, int32_t w) {
    // A text too wide for its field is replaced by stars over the whole width, so a number is
    // never shown with digits cut off.
    if (static_cast<int32_t>(s.size()) > w) return stars(w);
    s.insert(0, static_cast<std::size_t>(w) - s.size(), ' ');
    return s;
}

// F form of a value rounded to d decimals (digits.size() == exp + d).
std::string fixed_text(bool neg, const Decimal& r, int32_t d, int32_t w) {
    std::string s;
    // A value that rounds to zero loses its sign: -0.001 under F6.2 is written as three blanks and
    // .00.
    if (neg && !r.zero()) s += '-';
    const int32_t ilen = r.zero() ? 0 : std::max(0, r.exp);
    if (ilen > 0) {
        s.append(r.digits, 0, static_cast<std::size_t>(ilen));
    } else if (d == 0) {
        // A zero stands before the point only when there are no decimals; 0.5 under F6.2 is
        // written .50.
        s += '0';
    }
    s += '.';
    if (r.zero()) {
        s.append(static_cast<std::size_t>(d), '0');
    } else if (r.exp >= 0) {
        // Digits 314 with exp 1 split into 3 and 14. With a negative exp the zeros behind the
        // point come first: digits 5 with exp -2 give .005.
        s.append(r.digits, static_cast<std::size_t>(r.exp), std::string::npos);
    } else {
        s.append(static_cast<std::size_t>(-r.exp), '0');
        s += r.digits;
    }
    return right(std::move(s), w);
}

// E form of a value rounded to d significant digits.
std::string exp_text(bool neg, const Decimal& r, int32_t d, int32_t e, int32_t w) {
    std::string s;
    if (neg && !r.zero()) s += '-';
    s += '.';
    if (r.zero()) {
        s.append(static_cast<std::size_t>(d), '0');
    } else {
        // 1234.5 under E12.4 is a tie at four digits and rounds to 1235, which gives three blanks
        // and .1235E+04.
        s += r.digits;
    }
    const int32_t x = r.zero() ? 0 : r.exp;
    const int32_t ax = x < 0 ? -x : x;
    const char sign = x < 0 ? '-' : '+';
    std::string xs = std::to_string(ax);
    // A given exponent width is filled with zeros and may not be exceeded. The default form has
    // the letter and two digits; three digits take the place of the letter, so 1.5E-120 under
    // E12.4 gives .1500-119.
    if (e > 0) {
        if (static_cast<int32_t>(xs.size()) > e) return stars(w);
        s += 'E';
        s += sign;
        s.append(static_cast<std::size_t>(e) - xs.size(), '0');
    } else if (ax <= 99) {
        s += 'E';
        s += sign;
        if (xs.size() < 2) s += '0';
    } else if (ax <= 999) {
        s += sign;
    } else {
        return stars(w);
    }
    s += xs;
    return right(std::move(s), w);
}

std::string special_text(double v, int32_t w) {
    if (std::isnan(v)) return right("NaN", w);
    const bool neg = v < 0;
    std::string s = neg ? "-Infinity" : "Infinity";
    // The short form is used where the long one does not fit; a field too narrow even for that
    // gets stars.
    if (static_cast<int32_t>(s.size()) > w) s = neg ? "-Inf" : "Inf";
    return right(std::move(s), w);
}

std::string int_text(int64_t v, const LayoutNode& n) {
    // With a minimum of 0 digits a zero leaves the field blank.
    if (n.has_m && n.d == 0 && v == 0) return std::string(static_cast<std::size_t>(n.w), ' ');
    const bool neg = v < 0;
    // Negating is done in 64 bits, so the smallest 32-bit integer has a positive counterpart.
    std::string digits = std::to_string(neg ? -v : v);
    std::string s = neg ? "-" : "";
    // The zeros go between sign and digits: -7 under I6.3 gives two blanks and -007.
    if (n.has_m && static_cast<int32_t>(digits.size()) < n.d) s.append(static_cast<std::size_t>(n.d) - digits.size(), '0');
    s += digits;
    return right(std::move(s), n.w);
}

std::string real_text(double v, const LayoutNode& n) {
    if (!std::isfinite(v)) return special_text(v, n.w);
    const bool neg = std::signbit(v);
    const double a = std::fabs(v);
    if (n.op == Op::F) {
        // An integer part wider than the field cannot fit, whatever the rounding.
        if (n.w < 309 && a >= std::pow(10.0, n.w)) return stars(n.w);
        return fixed_text(neg, round_decimal(a, true, n.d), n.d, n.w);
    }
    // For 0 significant digits round_decimal returns an empty result, which would print any value
    // as zero.
    if (n.d == 0) layout_fail(n.column, "E form with 0 digits cannot be written");
    const Decimal r = round_decimal(a, false, n.d);
    if (n.op == Op::G) {
        const int32_t blanks = n.e > 0 ? n.e + 2 : 4;
        // Decided on the rounded value. Under G12.4, 12.5 has exp 2 and is written as 12.50 in the
        // first 8 columns with 4 blanks where an exponent would stand; 9999.96 rounds up to exp 5
        // and takes the E form.
        if (r.zero() || (r.exp >= 0 && r.exp <= n.d)) {
            const int32_t decimals = r.zero() ? n.d - 1 : n.d - r.exp;
            if (n.w - blanks < 1) return stars(n.w);
            std::string s = fixed_text(neg, r, decimals, n.w - blanks);
            // fixed_text filled only the narrower part with stars; an overflow has to mark the
            // whole field.
            if (s[0] == '*') return stars(n.w);
            return s + std::string(static_cast<std::size_t>(blanks), ' ');
        }
    }
    return exp_text(neg, r, n.d, n.e, n.w);
}

std::string text_field(std::string_view t, int32_t w) {
    if (w == 0) return std::string(t);
    // Too long a text keeps its left part and a short one is set to the right: ABCDE under A3
    // gives ABC, AB under A5 gives three blanks and AB.
    if (static_cast<int32_t>(t.size()) >= w) return std::string(t.substr(0, static_cast<std::size_t>(w)));
    return std::string(static_cast<std::size_t>(w) - t.size(), ' ') + std::string(t);
}

const char* kind_name(const LayoutItem& item) {
    switch (item.index()) {
    case 0:
    case 1:
        return "an integer";
    case 2:
    case 3:
        return "a real";
    default:
        return "a text";
    }
}

// The text of one item under descriptor n.
std::string field_text(const LayoutNode& n, const LayoutItem& item) {
    // These tests and the lambdas below depend on the order of the alternatives in LayoutItem: two
    // integers, two reals, then the text.
    const bool is_int = item.index() <= 1;
    const bool is_real = item.index() == 2 || item.index() == 3;
    const bool is_text = item.index() == 4;
    auto int_value = [&]() -> int64_t {
        return item.index() == 0 ? std::get<int32_t>(item) : std::get<int16_t>(item);
    };
    auto real_value = [&]() -> double {
        // Widening a float is exact, so the rounding sees its binary value: 0.1f under F12.9 gives
        // .100000001.
        return item.index() == 2 ? static_cast<double>(std::get<float>(item)) : std::get<double>(item);
    };
    switch (n.op) {
    case Op::I:
        if (is_int) return int_text(int_value(), n);
        break;
    case Op::F:
    case Op::E:
        if (is_real) return real_text(real_value(), n);
        break;
    case Op::G:
        if (is_int) {
            LayoutNode i = n;
            i.has_m = false;
            return int_text(int_value(), i);
        }
        if (is_real) return real_text(real_value(), n);
        return text_field(std::get<std::string_view>(item), n.w);
    case Op::A:
        if (is_text) return text_field(std::get<std::string_view>(item), n.w);
        break;
    default:
        break;
    }
    // Indexed by the value of Op, so I, F, E, G and A have to stay its first five enumerators in
    // this order; LayoutReader::read_field relies on the same.
    static const char* const names = "IFEGA";
    layout_fail(n.column,
                std::string(kind_name(item)) + " cannot be written with " + names[static_cast<int>(n.op)]);
}

// ---------------------------------------------------------------------------
// Text to numbers

[[noreturn]] void line_fail(int32_t column, const std::string& message) {
    throw LayoutError(LayoutError::Where::in_line, column, message);
}

bool is_blank(char c) { return c == ' '; }

// An integer field; col is the line column of f[0].
int64_t parse_int(std::string_view f, int32_t col, int64_t lo, int64_t hi) {
    bool neg = false;
    bool sign = false;
    bool any = false;
    int64_t v = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        const int32_t at = col + static_cast<int32_t>(i);
        // Blanks count for nothing wherever they stand: "1 2" reads as 12, and a field of blanks
        // gives 0.
        if (is_blank(c)) continue;
        if ((c == '+' || c == '-') && !sign && !any) {
            sign = true;
            neg = c == '-';
            continue;
        }
        if (c < '0' || c > '9') line_fail(at, std::string("not an integer: '") + c + "'");
        any = true;
        v = v * 10 + (c - '0');
        // One above hi is let through because the sign is applied later: -32768 stands here as
        // 32768 while hi is 32767. A positive 32768 is refused by the last test. Stopping here
        // also keeps v from overflowing.
        if (v > hi + 1) line_fail(col, "integer out of range");
    }
    if (sign && !any) line_fail(col, "sign without digits");
    if (neg) v = -v;
    if (v < lo || v > hi) line_fail(col, "integer out of range");
    return v;
}

// A real field with d implied decimals; col is the line column of f[0].
template <typename T>
T parse_real(std::string_view f, int32_t col, int32_t d) {
    bool neg = false;
    bool sign = false;
    bool point = false;
    bool any = false;
    std::string mant;
    int64_t frac = 0;
    int64_t ex = 0;
    std::size_t i = 0;
    for (; i < f.size(); ++i) {
        const char c = f[i];
        const int32_t at = col + static_cast<int32_t>(i);
        if (is_blank(c)) continue;
        if ((c == '+' || c == '-') && !sign && !any && !point) {
            sign = true;
            neg = c == '-';
            continue;
        }
        if (c >= '0' && c <= '9') {
            any = true;
            // Leading zeros are left out of mant, but those behind the point still count in frac:
            // 0.05 gives mant 5 and frac 2.
            if (!mant.empty() || c != '0') mant += c;
            if (point) ++frac;
            continue;
        }
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        const bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q';
        // Once a digit has been seen, a letter or a bare sign starts the exponent; the same
        // character before a digit is an error.
        if ((letter || c == '+' || c == '-') && any) break;
        line_fail(at, std::string("not a number: '") + c + "'");
    }
    if (i < f.size()) {
        // Exponent: a letter and/or a sign, then digits.
        const int32_t xcol = col + static_cast<int32_t>(i);
        // Only a letter is stepped over; a sign is left for the loop below. So 1.5-3 reads like
        // 1.5E-3.
        if (f[i] != '+' && f[i] != '-') ++i;
        bool xneg = false;
        bool xsign = false;
        bool xany = false;
        for (; i < f.size(); ++i) {
            const char c = f[i];
            if (is_blank(c)) continue;
            if ((c == '+' || c == '-') && !xsign && !xany) {
                xsign = true;
                xneg = c == '-';
                continue;
            }
            if (c < '0' || c > '9') line_fail(col + static_cast<int32_t>(i), std::string("not an exponent: '") + c + "'");
            xany = true;
            // Further digits are ignored once ex has reached 10^9, which keeps it within 64 bits.
            if (ex < 1000000000) ex = ex * 10 + (c - '0');
        }
        if (!xany) line_fail(xcol, "exponent without digits");
        if (xneg) ex = -ex;
    } else if (!any) {
        // A field of blanks is 0, but a sign or point standing alone is an error.
        if (sign || point) line_fail(col, "number without digits");
        return T(0);
    }
    // Only zeros were read; the sign is kept, so -0.0 gives a negative zero.
    if (mant.empty()) return neg ? -T(0) : T(0);
    // Trailing zeros of the digits only shift the exponent.
    const int64_t scale = ex - (point ? frac : d);
    // Sign, digits and one exponent go to from_chars as a whole, so the value is rounded once.
    // 12345 under F8.2 has no point and becomes 12345e-2, that is 123.45; 1.5E3 becomes 15e2, the
    // written point overruling the implied decimals.
    std::string s = neg ? "-" : "";
    s += mant;
    s += 'e';
    s += std::to_string(scale);
    T v{};
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::scientific);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars reports too large and too small alike. The number of digits plus scale tells
        // them apart: 5e-400 gives -399 and becomes zero, 5e400 gives 401 and is an error.
        if (static_cast<int64_t>(mant.size()) + scale <= 0) return neg ? -T(0) : T(0);
        line_fail(col, "number out of range");
    }
    if (res.ec != std::errc()) line_fail(col, "not a number");
    return v;
}

}  // namespace

// ---------------------------------------------------------------------------
// Layout

Layout Layout::parse(std::string_view text) { return Layout(parse_layout(text)); }

std::optional<Layout> Layout::try_parse(std::string_view text, LayoutError* error) {
    try {
        return Layout(parse_layout(text));
    } catch (const LayoutError& e) {
        // Only a LayoutError is turned into an empty result; other exceptions, such as lack of
        // memory, go on to the caller.
        if (error) *error = e;
        return std::nullopt;
    }
}

const std::string& Layout::text() const { return data_->text; }

Layout layout_cached(std::string_view format) {
    // One cache for each thread, so no lock is needed. The Layout is returned by value, so
    // emptying the cache later does not take it from a caller.
    thread_local std::unordered_map<std::string, Layout> cache;
    auto it = cache.find(std::string(format));
    if (it != cache.end()) return it->second;
    // Bounds the memory when formats are built at run time; those still in use are simply parsed
    // again.
    if (cache.size() >= 256) cache.clear();
    return cache.emplace(std::string(format), Layout::parse(format)).first->second;
}

// ---------------------------------------------------------------------------
// Cursor

int32_t LayoutCursor::next(const LayoutData& d, Sink& sink, bool items) {
    // Walks on from pc_ to the next field and passes literals, skips and line ends to the sink on
    // the way. With items false it stops at the next field or the end and returns -1, so what
    // stands behind the last used field is still done: "(I4,' mm',F6.2)" with the single item 7
    // also writes the mm.
    const auto& nodes = d.nodes;
    const int32_t last = static_cast<int32_t>(nodes.size()) - 1;
    for (int32_t steps = 0;; ++steps) {
        const LayoutNode& n = nodes[static_cast<std::size_t>(pc_)];
        // The count starts anew in each call, so it limits the way from one field to the next;
        // nested repeats without a field end here instead of running on.
        if (steps > kLayoutMaxSteps) layout_fail(n.column, "layout runs too long without a field");
        switch (n.op) {
        case Op::Open:
            frames_[static_cast<std::size_t>(depth_++)] = Frame{pc_, n.repeat};
            ++pc_;
            break;
        case Op::Close:
            if (pc_ == last) {
                if (!items) return -1;
                if (!d.revert_has_field) layout_fail(n.column, "no field descriptor for the item");
                // Runs only when another item asks for a field: "(2I4)" with three items writes
                // two on the first line and one on the second, and with two items starts no second
                // line.
                sink.new_line();
                // The outer frame stays on the stack, as the walk goes on inside the outer
                // parenthesis. If revert_to is itself an Open, it gets a new frame with its full
                // count.
                pc_ = d.revert_to;
                rep_left_ = 0;
                break;
            }
            // left includes the pass now ending, so a group with repeat count 2 goes back once and
            // is left after the second pass.
            if (--frames_[static_cast<std::size_t>(depth_ - 1)].left > 0) {
                pc_ = frames_[static_cast<std::size_t>(depth_ - 1)].open + 1;
            } else {
                --depth_;
                ++pc_;
            }
            break;
        case Op::X:
            sink.skip(n.repeat);
            ++pc_;
            break;
        case Op::Lit:
            sink.literal(n.lit);
            ++pc_;
            break;
        case Op::Slash:
            // Each line ended counts as a step, so that nested repeats of
            // "/" cannot make lines without bound.
            steps += n.repeat - 1;
            if (steps > kLayoutMaxSteps) layout_fail(n.column, "layout runs too long without a field");
            for (int32_t k = 0; k < n.repeat; ++k) sink.new_line();
            ++pc_;
            break;
        default:
            if (!items) return -1;
            // rep_left_ outlasts the call: for 3I4 the same node is returned three times, and pc_
            // moves on with the third.
            if (rep_left_ == 0) rep_left_ = n.repeat;
            const int32_t at = pc_;
            if (--rep_left_ == 0) ++pc_;
            return at;
        }
    }
}

// ---------------------------------------------------------------------------
// Writer

LayoutWriter::LayoutWriter(Layout layout) : layout_(std::move(layout)) {}

void LayoutWriter::fail(const LayoutError& e) {
    // Kept so that each later << and finish throws it again; a statement that failed once cannot
    // yield lines.
    error_ = e;
    throw e;
}

void LayoutWriter::emit(std::string_view s) {
    if (static_cast<int64_t>(pos_) + static_cast<int64_t>(s.size()) > kLayoutMaxLine) {
        layout_fail(1, "line longer than " + std::to_string(kLayoutMaxLine) + " columns");
    }
    // Skipped columns turn into blanks only here, when text follows them, so an X at the end of a
    // line leaves no trailing blanks. pos_ is never less than the length of cur_, so nothing is
    // cut off.
    cur_.resize(static_cast<std::size_t>(pos_), ' ');
    cur_ += s;
    pos_ = static_cast<int32_t>(cur_.size());
}

void LayoutWriter::skip(int32_t columns) {
    if (pos_ + columns > kLayoutMaxLine) layout_fail(1, "line longer than " + std::to_string(kLayoutMaxLine) + " columns");
    pos_ += columns;
}

void LayoutWriter::literal(std::string_view text) { emit(text); }

void LayoutWriter::new_line() {
    lines_.push_back(std::move(cur_));
    // A string that was moved from has no specified content, so it is emptied before reuse.
    cur_.clear();
    pos_ = 0;
}

LayoutWriter& LayoutWriter::operator<<(const LayoutItem& item) {
    if (error_) throw *error_;
    if (done_) fail(LayoutError(LayoutError::Where::in_layout, 1, "write after the end of the statement"));
    try {
        // The writer is the cursor's sink: literals and line ends before the field are already in
        // place when the item's own text is added.
        const int32_t at = cursor_.next(layout_.data(), *this, true);
        emit(field_text(layout_.data().nodes[static_cast<std::size_t>(at)], item));
    } catch (const LayoutError& e) {
        fail(e);
    }
    return *this;
}

std::vector<std::string> LayoutWriter::finish() {
    if (error_) throw *error_;
    if (done_) fail(LayoutError(LayoutError::Where::in_layout, 1, "statement already finished"));
    try {
        cursor_.next(layout_.data(), *this, false);
    } catch (const LayoutError& e) {
        fail(e);
    }
    done_ = true;
    // The line in progress counts even when it is empty, so a statement yields at least one line,
    // and "(/)" yields two.
    lines_.push_back(std::move(cur_));
    // A member is not moved by a plain return; without the move the lines would be copied.
    return std::move(lines_);
}

std::vector<std::string> layout_write(const Layout& layout, std::span<const LayoutItem> items) {
    LayoutWriter w(layout);
    for (const LayoutItem& item : items) w << item;
    return w.finish();
}

// ---------------------------------------------------------------------------
// Reader

namespace {
// Thrown by new_line in the middle of a cursor walk, which has no return path for a missing line;
// >> and finish turn it into kLayoutEnd.
struct EndOfLines {};
}  // namespace

LayoutReader::LayoutReader(Layout layout, LayoutLineSource source)
    : layout_(std::move(layout)), source_(std::move(source)) {}

bool LayoutReader::take_line() {
    // Emptied before the source is asked, so the text of the line before cannot be read again as
    // fields of a new one.
    line_.clear();
    pos_ = 0;
    if (!source_ || !source_(line_)) return false;
    return true;
}

void LayoutReader::skip(int32_t columns) {
    // Capped instead of refused, unlike in the writer: columns beyond the line just read as
    // blanks.
    pos_ = std::min(pos_ + columns, kLayoutMaxLine);
}

// The text in the layout is not compared with the line; only its width is passed over.
void LayoutReader::literal(std::string_view text) { skip(static_cast<int32_t>(text.size())); }

void LayoutReader::new_line() {
    if (!take_line()) throw EndOfLines{};
}

void LayoutReader::read_field(int32_t at, const LayoutTarget& target) {
    const LayoutNode& n = layout_.data().nodes[static_cast<std::size_t>(at)];
    // Noted before the field moves pos_, so that errors name the column where the field begins.
    const int32_t col = pos_ + 1;
    // A short line is therefore no error by itself: the fields beyond its end give 0 or blank
    // text.
    auto field = [&](int32_t w) {
        // The w columns from pos_, blank beyond the line.
        std::string f(static_cast<std::size_t>(w), ' ');
        for (int32_t k = 0; k < w; ++k) {
            const std::size_t p = static_cast<std::size_t>(pos_) + static_cast<std::size_t>(k);
            if (p < line_.size()) f[static_cast<std::size_t>(k)] = line_[p];
        }
        return f;
    };
    auto numeric = [&]() {
        std::string f = field(n.w);
        const std::size_t comma = f.find(',');
        // A comma ends a number before its width is used up, and the next field starts right
        // behind it: "12,345" under 2I5 gives 12 and 345.
        if (comma != std::string::npos) {
            f.resize(comma);
            pos_ += static_cast<int32_t>(comma) + 1;
        } else {
            pos_ += n.w;
        }
        return f;
    };
    auto mismatch = [&](const char* what) {
        static const char* const names = "IFEGA";
        layout_fail(n.column, std::string(what) + " cannot be read with " + names[static_cast<int>(n.op)]);
    };
    // Depends on the order of the alternatives in LayoutTarget: two integers, two reals, then the
    // text targets.
    const bool text_target = target.index() >= 4;
    const bool int_target = target.index() <= 1;
    if (n.op == Op::A || (n.op == Op::G && text_target)) {
        if (!text_target) mismatch("a number");
        if (const auto* sp = std::get_if<std::span<char>>(&target)) {
            const int32_t len = static_cast<int32_t>(sp->size());
            const int32_t w = n.w == 0 ? len : n.w;
            const std::string f = field(w);
            pos_ += w;
            for (int32_t k = 0; k < len; ++k) {
                // A field wider than the target gives its last characters, so A5 into 3 characters
                // takes columns 3 to 5. A narrower one is set to the left and filled with blanks.
                const int32_t src = w >= len ? w - len + k : k;
                (*sp)[static_cast<std::size_t>(k)] = src < w ? f[static_cast<std::size_t>(src)] : ' ';
            }
        } else {
            std::string* s = std::get<std::string*>(target);
            const int32_t line_len = static_cast<int32_t>(line_.size());
            // Without a width the string takes the rest of the line; the lower bound covers a
            // position already beyond its end.
            const int32_t w = n.w != 0 ? n.w : std::max(0, line_len - pos_);
            *s = field(w);
            pos_ += w;
        }
        pos_ = std::min(pos_, kLayoutMaxLine);
        return;
    }
    if (text_target) mismatch("a text");
    if (n.op == Op::I || (n.op == Op::G && int_target)) {
        if (!int_target) mismatch("a real");
        const std::string f = numeric();
        // The target's type sets the range, so 40000 is accepted for a 32-bit target and refused
        // for a 16-bit one.
        if (auto* p = std::get_if<int32_t*>(&target)) {
            **p = static_cast<int32_t>(parse_int(f, col, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        } else {
            **std::get_if<int16_t*>(&target) =
                static_cast<int16_t>(parse_int(f, col, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
        }
    } else {
        if (int_target) mismatch("an integer");
        const std::string f = numeric();
        if (auto* p = std::get_if<float*>(&target)) {
            **p = parse_real<float>(f, col, n.d);
        } else {
            **std::get_if<double*>(&target) = parse_real<double>(f, col, n.d);
        }
    }
    pos_ = std::min(pos_, kLayoutMaxLine);
}

LayoutReader& LayoutReader::operator>>(const LayoutTarget& target) {
    // After a failure or finish the remaining targets are passed over and keep their values.
    // Unlike the writer, the reader reports through its status and does not throw a LayoutError
    // again.
    if (status_ != kLayoutOk || finished_) return *this;
    try {
        if (!started_) {
            started_ = true;
            if (!take_line()) throw EndOfLines{};
        }
        // The cursor runs first and may fetch lines through new_line, so the field is read from
        // the line then current: two targets under "(I4)" use two lines.
        read_field(cursor_.next(layout_.data(), *this, true), target);
    } catch (const LayoutError& e) {
        status_ = kLayoutBad;
        error_ = e;
    } catch (const EndOfLines&) {
        status_ = kLayoutEnd;
    }
    return *this;
}

int32_t LayoutReader::finish() {
    // A repeated call returns the first outcome and takes no further line from the source.
    if (finished_) return status_;
    finished_ = true;
    if (status_ != kLayoutOk) return status_;
    try {
        // A read without targets still uses up one line.
        if (!started_) {
            started_ = true;
            if (!take_line()) throw EndOfLines{};
        }
        // Slashes behind the last used field take their lines too: "(I4/)" with one target needs a
        // second line, and without it the status is kLayoutEnd although the target has its value.
        cursor_.next(layout_.data(), *this, false);
    } catch (const LayoutError& e) {
        status_ = kLayoutBad;
        error_ = e;
    } catch (const EndOfLines&) {
        status_ = kLayoutEnd;
    }
    return status_;
}

int32_t layout_read(const Layout& layout, const LayoutLineSource& source, std::span<const LayoutTarget> targets,
                    LayoutError* error) {
    LayoutReader r(layout, source);
    // No test is needed in the loop, since >> does nothing once the status is no longer good.
    // Targets filled before a failure keep their new values.
    for (const LayoutTarget& t : targets) r >> t;
    const int32_t st = r.finish();
    // Set for layout and field errors; at the end of the lines only the status tells, and *error
    // is left alone.
    if (error && r.error()) *error = *r.error();
    return st;
}
