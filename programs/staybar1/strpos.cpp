/*
 * Scans text for patterns and digit runs, counting columns from 1; each scan first cuts its column
 * limit to the text's real length, and no state is kept between calls.
 */
#include "programs/staybar1/strpos.h"

#include <algorithm>
#include <limits>

namespace {

std::size_t first_n(int32_t n, std::string_view text) {
    return n <= 0 ? 0 : std::min(text.size(), static_cast<std::size_t>(n));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t Strpos(const int32_t& l, std::string_view pattern, const int32_t& e, std::string_view text,
               const int32_t& k) {
    if (l < 1 || k < 1 || static_cast<std::size_t>(l) > pattern.size()) return 0;
    const std::size_t end = first_n(e, text);
    const std::string_view pat = pattern.substr(0, static_cast<std::size_t>(l));
    if (pat.size() > end) return 0;
    std::size_t from = 0;
    // Moving on by one column lets occurrences overlap: "AA" in "AAAA" is found at columns 1, 2
    // and 3.
    for (int32_t found = 0; from + pat.size() <= end; ++from) {
        if (text.compare(from, pat.size(), pat) == 0 && ++found == k) return static_cast<int32_t>(from + 1);
    }
    return 0;
}

int32_t Strdig(const int32_t& n, std::string_view text) {
    const std::size_t end = first_n(n, text);
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] != ' ') return is_digit(text[i]) ? 1 : 0;
    }
    return 0;
}

int32_t String(const int32_t& n, std::string_view text, const int32_t& k, int32_t& status) {
    const std::size_t end = first_n(n, text);
    // Set ahead of the scan, so every early return, and a k below 1 that skips the loop, reports
    // failure.
    status = 1;
    std::size_t i = 0;
    for (int32_t run = 1; run <= k; ++run) {
        while (i < end && !is_digit(text[i])) ++i;
        if (i >= end) return 0;
        const std::size_t start = i;
        while (i < end && is_digit(text[i])) ++i;
        if (run < k) continue;
        int64_t value = 0;
        for (std::size_t d = start; d < i; ++d) {
            value = value * 10 + (text[d] - '0');
            // Tested after each digit, so even a very long run stops before the 64-bit value could
            // overflow.
            if (value > std::numeric_limits<int32_t>::max()) return 0;
        }
        status = 0;
        return static_cast<int32_t>(value);
    }
    return 0;
}
