// The print list: the file of control records and text lines that the
// editor and print program works through (the chain "OUTQQW"). The programs
// that print drawings or listings through it (KALON3, KMP) write it under
// this name without a folder, that is in the current folder, where omnilib
// also starts the editor; Chaist passes the same name to the manager and to
// the editor. Names are looked up without regard to case, so "DRUCK.LST" is
// this file too.
#pragma once

#include <string_view>

inline constexpr std::string_view kPrintListName = "druck.lst";
