// The stroke font "ZGRA.DAT" of the screen plot back end and the picture
// viewer: an unformatted sequential file (the record layer's framing,
// framework/files/recfile.h) in the current folder with three records of
// 16-bit little-endian signed integers:
//   1  255 start indexes (character codes 1 to 255)
//   2  255 end indexes
//   3  1250 stroke words (indexes 1 to 1250)
// The strokes of code c are the words from its start index to its end
// index. A word w = p x 10000 + (x + 39) x 100 + (y + 29): p = w / 10000,
// 1 draws a line from the previous stroke point, any other value moves;
// x = (w / 100) mod 100 - 39 (-39 to 60), y = w mod 100 - 29 (-29 to 70).
// A character cell is 60 by 60 grid units; the x of a character's last word
// is its advance.
//
// The one loader of the suite (Oinioli and ReadStrokeFont both use it)
// reads the file without a unit and checks all of it before the font is
// used: the header and framing, 255 values in each index record, every
// index pair within 1 to the number of words and not reversed, every word
// from 0 to 19999 (so its x and y lie in range). The third record may be
// shorter than 1250 words (the missing words are 0) as long as every index
// lies within it; a longer one is cut at 1250. A font that fails a check is
// not used at all.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "incl/ogracom.h"

inline constexpr std::string_view kStrokeFontFile = "ZGRA.DAT";

// What the loader found.
inline constexpr int32_t font_ok = 0;
inline constexpr int32_t font_missing = 1;     // the file cannot be opened
inline constexpr int32_t font_short = 2;       // a record missing, or an index record of fewer than 255 values
inline constexpr int32_t font_broken = 3;      // the header or the framing is broken
inline constexpr int32_t font_bad_index = 4;   // an index outside 1..words, or a reversed pair
inline constexpr int32_t font_bad_word = 5;    // a word outside 0..19999

// The three tables of a font.
struct StrokeFont {
    std::array<int16_t, OGRACOM::kCodes> start{};
    std::array<int16_t, OGRACOM::kCodes> end{};
    std::array<int16_t, OGRACOM::kWords> words{};
    int32_t word_count = 0;  // words the third record held (at most 1250)
};

// Loads the font file (a DOS path; "ZGRA.DAT" of the current folder by
// default). out is filled only on font_ok.
int32_t stroke_font_load(StrokeFont& out, std::string_view dos_path = kStrokeFontFile);
// The same on the bytes of a file (tests, fuzzing).
int32_t stroke_font_parse(std::span<const uint8_t> bytes, StrokeFont& out);
// The German text of a load status, naming the file.
std::string stroke_font_message(int32_t status);

// One stroke point.
struct StrokePoint {
    bool draw = false;
    int32_t x = 0;
    int32_t y = 0;
};
StrokePoint stroke_decode(int16_t word);
int16_t stroke_encode(StrokePoint p);

// The words of code c (1 to 255); empty for other codes or an empty font.
std::span<const int16_t> stroke_glyph(const StrokeFont& font, int32_t code);

// The bytes of the font file of a font (the generator writes them through
// the record layer; tests compare).
std::vector<uint8_t> stroke_font_bytes(const StrokeFont& font);
