// The message boxes of the load transfer for a status of the load-transfer
// library Trandat (platform/trandat/trandat.h):
//   -1 "No enough available memory or disk space!"
//   -2 "Index is out of range!"
//   -3 "Old version of file!"
//   -4 "File cannot be open!"
// and for any other status but 0 a German text of our own that names it.
// Status 0 shows nothing. The box text is the routine name (Lwerr) or the
// prefix (Lberr), a line end and the status text; the captions are "Error
// by Loadtransfer" and "Error by Operation with Bind Data". The prefix of
// the bind-table messages is the word Error, a blank and the code in
// double quotes (lberr_prefix).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::string_view kLwerrCaption = "Error by Loadtransfer";
inline constexpr std::string_view kLberrCaption = "Error by Operation with Bind Data";

// The text of a status; empty for 0.
std::string lw_status_text(int32_t status);

// The first length characters of name (cut to its size) and the status
// text, in a box captioned kLwerrCaption.
void Lwerr(std::string_view name, const int32_t& length, const int32_t& status);
// The same for the prefix, captioned kLberrCaption.
void Lberr(std::string_view prefix, const int32_t& length, const int32_t& status);
// Error "code".
std::string lberr_prefix(std::string_view code);
// Lberr with the prefix of the code.
void lberr_code(std::string_view code, int32_t status);
