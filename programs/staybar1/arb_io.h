// The keyword files of the bracing program: "ARB1." (unit 1), the input of
// the calculation module, and "ARB3." (unit 3), its result. One value a
// line, found by the key in front of the line's "=".
//
// Lines are texts of 300 characters (a longer line is cut there; the plain
// lookup of "ARB3." sees only its first 80). The separator is the first "="
// in columns 1 to 80 (1 to 300 for the indexed lookup of "ARB3."); one in
// column 1 is none. A line matches a key of n characters when the text in
// front of the separator equals the key, trailing blanks ignored; the value
// starts in the second column after the "=" (so "Nd=5.5" holds ".5"). A line
// without a separator never matches in "ARB1."; in "ARB3." it matches when its
// first n characters are the key, and the value starts in column n + 3.
//
// Indexed values: in "ARB1." a value "1:4.50,2:3.25,3:2.00" holds entry n
// from the character after the first "n:" up to the character before its n-th
// comma (or its end); in "ARB3." a line "Key[n]= value" holds entry n (the
// first two characters between the brackets are the number).
//
// Every lookup starts at the file's next line, reads on to its end, rewinds
// and reads up to the line before where it started; a pass reads at most
// 1500 lines. So lookups in file order read the file once.
//
// Status (in and out): -1 on entry keeps a lookup quiet; on return 0 found,
// 1 read error (also a value that is not a number, or a write refused),
// 2 key missing, 3 indexed entry missing (in "ARB3." also the key). The
// messages go to standard output as one line beginning with a blank:
//   ARB1 FEHLER: Schlüsselwort "Myd" nicht gefunden!<bell>
// Nothing here ends the program; a missing file at opening is Openan's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/text.h"

// Opens the file in the current folder ("OLD", formatted, sequential) with
// the caller's open flag (-1: a missing file comes back as flag 1).
void Arb1_io(int32_t& flag);
void Arb3_io(int32_t& flag);
// Closes the unit; flag := 0.
void Arb1clo(int32_t& flag);
void Arb3clo(int32_t& flag);

// Value texts. A blank key takes the next line whole.
Text<300> Arb1les(const int32_t& n, std::string_view key, int32_t& status);
Text<80> Arb3les(const int32_t& n, std::string_view key, int32_t& status);
// Entry e (1 to 99) of the key's indexed value.
Text<80> Arb1idx(const int32_t& n, std::string_view key, const int32_t& e, int32_t& status);
Text<80> Arb3idx(const int32_t& n, std::string_view key, const int32_t& e, int32_t& status);
// The line the indexed lookup of "ARB3." read last; after a match its value
// text from column 1.
Text<300> Arb3lin();

// Typed readers: the first word of the value, 0 when there is none.
int32_t Arb1int(const int32_t& n, std::string_view key, int32_t& status);
int32_t Arb1iin(const int32_t& n, std::string_view key, const int32_t& e, int32_t& status);
float Arb1rea(const int32_t& n, std::string_view key, int32_t& status);
float Arb1rin(const int32_t& n, std::string_view key, const int32_t& e, int32_t& status);
int32_t Arb3int(const int32_t& n, std::string_view key, int32_t& status);
int32_t Arb3iin(const int32_t& n, std::string_view key, const int32_t& e, int32_t& status);
float Arb3rea(const int32_t& n, std::string_view key, int32_t& status);
float Arb3rin(const int32_t& n, std::string_view key, const int32_t& e, int32_t& status);

// Writers: key in columns 1 to n (at most 9), "=" in column 10, the m value
// characters from column 12 (at most 289 for "ARB1.", 69 for "ARB3."); the
// line is written at the current position and ends the file there. A key or
// value too long, or a failed write, gives status 1 and the write message.
void Arb1sch(const int32_t& n, std::string_view key, const int32_t& m, std::string_view value, int32_t& status);
void Arb3sch(const int32_t& n, std::string_view key, const int32_t& m, std::string_view value, int32_t& status);
// The line a writer writes: key in columns 1 to 9, "=" in column 10, the
// value from column 12 (its length 11 plus the value's).
std::string keyword_line(std::string_view key, std::string_view value);
// "(I8)" and "(F8.3)" through the line writer.
void Arb1swi(const int32_t& n, std::string_view key, const int32_t& value, int32_t& status);
void Arb1swr(const int32_t& n, std::string_view key, const float& value, int32_t& status);
void Arb3swi(const int32_t& n, std::string_view key, const int32_t& value, int32_t& status);
void Arb3swr(const int32_t& n, std::string_view key, const float& value, int32_t& status);
