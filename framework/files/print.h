// The print unit. Every listing is a formatted text file of 80-character
// lines interleaved with control records that tell the outside print program
// how to lay out pages, headings and files; the print list "DRUCK.LST" is
// made of the same records. A control record is one line in the layout
// "('\',I4,I4,I4,A)": a backslash, the mode, the value and the text length
// right-aligned in four columns each, then that many characters of the text
// (none for a length of 0 or less).
//
// The state lives in the area comdru (incl/comdru.h); the configuration
// text "BCONF" and its values in qwmeta (incl/qwmeta.h).
//
// Routines that transfer data return the I/O status (0 success) besides
// their own arguments, so that a failed write is never taken for success.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include <string_view>

#include "incl/comdru.h"
#include "incl/qwmeta.h"

// Longest text of a control record.
inline constexpr int32_t kControlTextMax = 80;

// Print-list control (mode m, value v):
//   m = 5:  v = -1 puts the default list unit into result; other v nothing.
//   m = 6:  v = -1 puts the output mode into result; -2 clears and -3 sets
//           the second output flag; any other v becomes the output mode, and
//           v = 2 also gives the first counter the default list unit.
//   m = 12: v = 1 resets (mode-12 counter 0, mode-12 flag 1, current and
//           first counter := default list unit); v = -1 puts the mode-12
//           counter into result; v from 2 to 6 is written as a control
//           record; any other v does nothing.
//   other:  the control record (m, v, length, text) goes on the current
//           list unit. A length above the text (or above 80) is cut to it,
//           and the cut length is the one written.
// result is set only where said. Returns the I/O status of the write (0
// when nothing was to be written).
int32_t Zeilzn(const int32_t& mode, const int32_t& value, int32_t& result, const int32_t& length,
               std::string_view text);

// Writes the first count characters of the text as one line "(80A1)" on the
// current list unit; more than 80 continue on the next line, a count of 0
// or less writes an empty line. Returns the I/O status.
int32_t Fnwz7(const int32_t& count, std::string_view text);

// Reads "bconf" (status old, formatted, sequential, path-table entry 8) on
// the unit into the 35 lines of qwmeta and fills the configuration values
// from their words (the table in print.cpp); closes the unit. A missing
// file ends the program through Openan. status: 0, -1 when the file has
// fewer than 35 lines (the missing lines are blank), or the status of the
// first number word that could not be read (that value is 0).
void Lbconf(int32_t& status, const int32_t& unit, const int32_t& spare);

// The 35 lines of the configuration text as the file holds them: each up
// to its last non-blank character, a blank line as one blank.
std::vector<std::string> bconf_file_lines();

// Writes the 35 lines of the screen configuration text to "bconf" of
// path-table entry 8 (each up to its last non-blank, at least one
// character) and closes the unit. status: 0 or the I/O status.
void Sbconf(int32_t& status, const int32_t& unit, const int32_t& spare);

// Configuration values 1 to 100 (4 bytes, integer or real as stored); other
// numbers give 0 and change nothing.
void Bcget(const int32_t& i, int32_t& value);
void Bcget(const int32_t& i, float& value);
void Bcput(const int32_t& i, const int32_t& value);
void Bcput(const int32_t& i, const float& value);
// Sets value i and rewrites its word of the configuration text: values 6 to
// 11 are words 1 to 6 of line 5, 29 to 33 words 1 to 5 of line 15, 63 word 1
// of line 17.
void Bcset(const int32_t& i, const int32_t& value);

// Words of a configuration line: a word is a run of non-blank characters
// among the first n that ends at a blank; a run that reaches the end of the
// first n characters without a blank behind it is not a word.
//
// Idp13: the integer value of word k, read "(In)" with n its length; 0 when
// the line has fewer words. A word that is not an integer gives 0 and the
// status iostat::bad_field.
int32_t Idp13(int32_t& value, const int32_t& k, const int32_t& n, std::string_view line);
// Rdp13: as Idp13 for a real; characters below the blank among the first n
// become blanks in the line itself. A word (at most 10 characters) whose
// last "." has 1 to 7 characters after it is read as a real, any other as
// an integer and converted. A longer word, or one that cannot be read,
// gives 0 and iostat::bad_field.
int32_t Rdp13(float& value, const int32_t& k, const int32_t& n, std::span<char> line);
// Idw13: writes the value as word k, in as many columns as its digits. A
// word of the same length is replaced in place; otherwise the line is
// rebuilt from the text before the word, the new word and the rest from
// the blank that ended the old word, cut (or blank-filled) at n. Returns 0,
// or 1 when the line has no word k (the line is left alone).
int32_t Idw13(const int32_t& value, const int32_t& k, const int32_t& n, std::span<char> line);

// Target columns i to j := source characters from k on; where the source
// passes position n (or its own end) the rest of i to j becomes blank.
// Columns outside the target are left alone.
void Substr(std::span<char> target, const int32_t& i, const int32_t& j, std::string_view source, const int32_t& k,
            const int32_t& n);

// Print parameters. Drucpa returns 0 done, 1 refused:
//   mode 1 sets slot index (1 to 40), mode 2 print-list entry index (1 to
//   50) to the value; modes 3 and 4 set single print values 1 and 2, modes
//   5 to 8 batch values 5 to 8; modes 101, 102, 105, 106 and 108 return
//   slot index, list entry index or batch value 5, 6, 8 in value.
// Indexes out of range and other modes are refused. text is not used.
int32_t Drucpa(const int32_t& mode, const int32_t& index, int32_t& value, std::string_view text,
               const int32_t& spare);
// Operation 1 returns slot index (1 to 40) in value, 2 sets it; other
// indexes or operations do nothing.
void Drucpx(const int32_t& operation, const int32_t& index, int32_t& value);
// Copies length characters of the text into header text A (kind 1, 16
// characters), B (kind 2) or C (kind 3) (37 characters each), the print
// title (kind 4, 50 characters; "." in column 50 when the text is shorter)
// or the print version (kind 5, 5 characters). Other kinds do nothing.
void Drucom(const int32_t& kind, const int32_t& length, std::string_view text);

// The same on fixed-length texts.
template <std::size_t N>
int32_t Rdp13(float& value, const int32_t& k, const int32_t& n, Text<N>& line) {
    return Rdp13(value, k, n, std::span<char>(line.data(), N));
}
template <std::size_t N>
int32_t Idw13(const int32_t& value, const int32_t& k, const int32_t& n, Text<N>& line) {
    return Idw13(value, k, n, std::span<char>(line.data(), N));
}
template <std::size_t N>
void Substr(Text<N>& target, const int32_t& i, const int32_t& j, std::string_view source, const int32_t& k,
            const int32_t& n) {
    Substr(std::span<char>(target.data(), N), i, j, source, k, n);
}
