// Fixed-length text: a blank-padded field of N bytes with no terminator.
// Bytes are the DOS code page; comparison treats the shorter text as padded
// with blanks; columns are 1-based as the programs count them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// Compares two byte texts as if the shorter one were padded with blanks.
inline int text_compare(std::string_view a, std::string_view b) {
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
        const unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

inline bool text_equal(std::string_view a, std::string_view b) { return text_compare(a, b) == 0; }

// Length without trailing blanks (and NULs, which the outside libraries leave).
inline std::size_t text_len_trim(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
    return n;
}

inline std::string_view text_trim_right(std::string_view s) { return s.substr(0, text_len_trim(s)); }

template <std::size_t N>
struct Text {
    static_assert(N > 0);
    std::array<char, N> c;

    Text() { c.fill(' '); }
    Text(std::string_view s) { assign(s); }  // NOLINT: implicit on purpose, like a literal
    Text(const char* s) { assign_c(s, N); }  // a null pointer gives a blank text

    static constexpr std::size_t size() { return N; }

    // Copies s, cut to N bytes, padded with blanks. s may be a view of this
    // text itself (t.assign(t.slice(3, 8)) shifts left).
    void assign(std::string_view s) {
        std::array<char, N> tmp;
        tmp.fill(' ');
        std::copy_n(s.begin(), std::min(N, s.size()), tmp.begin());
        c = tmp;
    }
    // A text coming back from a library: NUL-terminated, padded with blanks.
    void assign_c(const char* s, std::size_t cap) {
        if (s == nullptr) cap = 0;
        std::size_t n = 0;
        while (n < cap && n < N && s[n] != '\0') ++n;
        assign(std::string_view(s, n));
    }

    std::string_view view() const { return std::string_view(c.data(), N); }
    operator std::string_view() const { return view(); }  // NOLINT
    std::string str() const { return std::string(c.data(), N); }
    std::string trimmed() const { return std::string(text_trim_right(view())); }
    std::size_t len_trim() const { return text_len_trim(view()); }
    bool blank() const { return len_trim() == 0; }

    char* data() { return c.data(); }
    const char* data() const { return c.data(); }

    // 1-based column access; col must be 1..N.
    char& operator()(std::size_t col) { return c.at(col - 1); }
    char operator()(std::size_t col) const { return c.at(col - 1); }

    // Columns from..to (1-based, inclusive), clamped to the field.
    std::string_view slice(std::size_t from, std::size_t to) const {
        if (from < 1) from = 1;
        if (to > N) to = N;
        if (from > to) return {};
        return std::string_view(c.data() + from - 1, to - from + 1);
    }
    // Writes s into columns from..to, blank-padded, clamped to the field. s
    // may be a view of this text itself: it is read before anything is written.
    void set_slice(std::size_t from, std::size_t to, std::string_view s) {
        if (from < 1) from = 1;
        if (to > N) to = N;
        if (from > to) return;
        std::array<char, N> tmp;
        const std::size_t n = std::min(to - from + 1, s.size());
        std::copy_n(s.begin(), n, tmp.begin());
        std::fill(tmp.begin() + static_cast<std::ptrdiff_t>(n), tmp.begin() + static_cast<std::ptrdiff_t>(to - from + 1), ' ');
        std::copy_n(tmp.begin(), to - from + 1, c.begin() + static_cast<std::ptrdiff_t>(from - 1));
    }

    friend bool operator==(const Text& a, const Text& b) { return a.c == b.c; }
    template <std::size_t M>
    friend bool operator==(const Text& a, const Text<M>& b) { return text_equal(a.view(), b.view()); }
    friend bool operator==(const Text& a, std::string_view b) { return text_equal(a.view(), b); }
    friend bool operator==(const Text& a, const char* b) {
        return text_equal(a.view(), b == nullptr ? std::string_view() : std::string_view(b));
    }
    // Ordering as if padded with blanks; the result is below, at or above 0.
    friend int operator<=>(const Text& a, const Text& b) { return text_compare(a.view(), b.view()); }
    template <std::size_t M>
    friend int operator<=>(const Text& a, const Text<M>& b) { return text_compare(a.view(), b.view()); }
    friend int operator<=>(const Text& a, std::string_view b) { return text_compare(a.view(), b); }
    friend int operator<=>(const Text& a, const char* b) {
        return text_compare(a.view(), b == nullptr ? std::string_view() : std::string_view(b));
    }
};
