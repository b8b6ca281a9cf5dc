// Code pages. Texts are stored in a DOS code page (437, or 850 where asked);
// the window character set is Windows-1252; the Linux edge (terminal, file
// names on disk, the Qt shell) is UTF-8.
//
// Two readings of a DOS byte:
//  - text (dos_char): 0x00-0x7F are ASCII, control bytes stay control bytes;
//  - glyph (dos_glyph): what a Terminal font draws for the byte, so
//    0x01-0x1F and 0x7F are the graphic glyphs (☺ ☻ ♥ ... ¶ § ... ▲ ▼, ⌂) and
//    0x00 is drawn as a blank.
//
// Conversions towards a DOS code page (from 1252 or UTF-8) take, in this
// order: the exact character of the code page; a glyph of 0x01-0x1F or 0x7F
// that shows the character (so "§" becomes 0x15 and "•" 0x07 in code page 437,
// as the DOS programs typed them); a best fit (a letter without its accent,
// "+", "-", "|" and "=" for box-drawing characters, "3" for "³" in 437, ...);
// otherwise '?' (from 1252) or the caller's replacement (from UTF-8).
// Conversions from DOS to 1252 take the exact character, then the same kind
// of best fit (box drawing to "+", "-", "|", "=", Greek letters to Latin),
// otherwise '?'. Bytes 0x00-0x7F pass every conversion between DOS and 1252
// unchanged, as the Windows conversions do; every conversion keeps the length
// of a byte text (one byte in, one byte out).
//
// Invalid UTF-8 (stray continuation bytes, overlong forms, surrogates, values
// above U+10FFFF, a sequence cut off at the end) gives one replacement per
// byte that cannot be decoded.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class CodePage { cp437, cp850 };

// One DOS byte as a Unicode character: text reading and drawn glyph.
char32_t dos_char(unsigned char b, CodePage cp = CodePage::cp437);
char32_t dos_glyph(unsigned char b, CodePage cp = CodePage::cp437);

// One Unicode character as a DOS byte (exact, glyph position, best fit);
// nothing when the code page has no fit for it.
std::optional<unsigned char> unicode_to_dos(char32_t u, CodePage cp = CodePage::cp437);

// One Windows-1252 byte as a Unicode character. The five bytes that 1252
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for U+0081 etc.
char32_t ansi_char(unsigned char b);
// One Unicode character as a 1252 byte (exact, best fit); nothing when none.
std::optional<unsigned char> unicode_to_ansi(char32_t u);

// DOS code page <-> UTF-8.
std::string dos_to_utf8(std::string_view dos, CodePage cp = CodePage::cp437);
// As drawn in a Terminal font: 0x01-0x1F and 0x7F as their glyphs, 0x00 as a blank.
std::string dos_to_utf8_glyphs(std::string_view dos, CodePage cp = CodePage::cp437);
std::string utf8_to_dos(std::string_view utf8, CodePage cp = CodePage::cp437, char replacement = '?');

// DOS code page <-> Windows-1252, byte for byte (OemToChar / CharToOem).
std::string dos_to_ansi(std::string_view dos, CodePage cp = CodePage::cp437);
std::string ansi_to_dos(std::string_view ansi, CodePage cp = CodePage::cp437);
unsigned char dos_to_ansi_char(unsigned char b, CodePage cp = CodePage::cp437);
unsigned char ansi_to_dos_char(unsigned char b, CodePage cp = CodePage::cp437);
// In place, same length (OemToCharBuff / CharToOemBuff on a field).
void dos_to_ansi_inplace(std::span<char> buf, CodePage cp = CodePage::cp437);
void ansi_to_dos_inplace(std::span<char> buf, CodePage cp = CodePage::cp437);

// Windows-1252 <-> UTF-8.
std::string ansi_to_utf8(std::string_view ansi);
std::string utf8_to_ansi(std::string_view utf8, char replacement = '?');

// UTF-8 helpers used by the conversions (and by the file-name mapping).
// Decodes one character at text[pos], advances pos; nothing for an invalid
// byte (pos then moves past that one byte). pos must be below text.size().
std::optional<char32_t> utf8_decode(std::string_view text, std::size_t& pos);
void utf8_append(std::string& out, char32_t u);
