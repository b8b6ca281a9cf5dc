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
    Text(const char* s) : Text(std::string_view(s)) {}

    static constexpr std::size_t size() { return N; }

    // Copies s, cut to N bytes, padded with blanks.
    void assign(std::string_view s) {
        const std::size_t n = std::min(N, s.size());
        std::copy_n(s.begin(), n, c.begin());
        std::fill(c.begin() + static_cast<std::ptrdiff_t>(n), c.end(), ' ');
    }
    // A text coming back from a library: NUL-terminated, padded with blanks.
    void assign_c(const char* s, std::size_t cap) {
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
    // Writes s into columns from..to, blank-padded, clamped to the field.
    void set_slice(std::size_t from, std::size_t to, std::string_view s) {
        if (from < 1) from = 1;
        if (to > N) to = N;
        for (std::size_t i = from; i <= to; ++i) {
            const std::size_t k = i - from;
            c[i - 1] = k < s.size() ? s[k] : ' ';
        }
    }

    friend bool operator==(const Text& a, const Text& b) { return a.c == b.c; }
    template <std::size_t M>
    friend bool operator==(const Text& a, const Text<M>& b) { return text_equal(a.view(), b.view()); }
    friend bool operator==(const Text& a, std::string_view b) { return text_equal(a.view(), b); }
    friend bool operator==(const Text& a, const char* b) { return text_equal(a.view(), b); }
    friend int operator<=>(const Text& a, const Text& b) { return text_compare(a.view(), b.view()); }
};
