// Text helpers of the keyword files and the listing: occurrences of a
// pattern, a leading digit, and the k-th run of digits as a number.
#pragma once

#include <cstdint>
#include <string_view>

// Column of the k-th occurrence of the first l characters of the pattern
// within columns 1 to e of the text (each further occurrence is searched
// from the column after the previous one); 0 when there are fewer than k,
// or for l or k below 1.
int32_t Strpos(const int32_t& l, std::string_view pattern, const int32_t& e, std::string_view text,
               const int32_t& k);
// 1 when the first non-blank character among the text's first n is a
// digit, else 0 (also for a blank text).
int32_t Strdig(const int32_t& n, std::string_view text);
// The k-th run of decimal digits among the text's first n characters; the
// scan for run k + 1 starts at the character that ended run k. status 0 when
// found; otherwise, and for a run whose value passes the 32-bit integers,
// the result 0 and status 1.
int32_t String(const int32_t& n, std::string_view text, const int32_t& k, int32_t& status);
