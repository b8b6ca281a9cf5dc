// Code page tables and conversions; the rules are in codepage.h.
#include "platform/win/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Table128 = std::array<char32_t, 128>;

// Code page 437, bytes 0x80-0xFF.
constexpr Table128 k_cp437_high = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Code page 850, bytes 0x80-0xFF.
constexpr Table128 k_cp850_high = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// What a Terminal font draws for 0x00-0x1F (0x00 as a blank); the same in
// both code pages. 0x7F is the house, U+2302.
constexpr std::array<char32_t, 32> k_low_glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
};
constexpr char32_t k_glyph_7f = 0x2302;

// Windows-1252, bytes 0x80-0x9F (0xA0-0xFF are Latin-1). Undefined bytes
// stand for the C1 control of the same value.
constexpr std::array<char32_t, 32> k_cp1252_80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// Best fits: a character that a code page lacks, and a stand-in that every
// code page here has (mostly ASCII). Sorted by the first column.
constexpr std::pair<char32_t, char32_t> k_best_fit[] = {
    {0x00A4, '?'},    // ¤
    {0x00A6, '|'},    // ¦
    {0x00A8, '"'},    // ¨
    {0x00A9, 'c'},    // ©
    {0x00AD, '-'},    // soft hyphen
    {0x00AE, 'R'},    // ®
    {0x00AF, '-'},    // ¯
    {0x00B3, '3'},    // ³
    {0x00B4, '\''},   // ´
    {0x00B8, ','},    // ¸
    {0x00B9, '1'},    // ¹
    {0x00C0, 'A'}, {0x00C1, 'A'}, {0x00C2, 'A'}, {0x00C3, 'A'},
    {0x00C8, 'E'}, {0x00CA, 'E'}, {0x00CB, 'E'},
    {0x00CC, 'I'}, {0x00CD, 'I'}, {0x00CE, 'I'}, {0x00CF, 'I'},
    {0x00D0, 'D'},
    {0x00D2, 'O'}, {0x00D3, 'O'}, {0x00D4, 'O'}, {0x00D5, 'O'},
    {0x00D7, 'x'},    // ×
    {0x00D8, 'O'},
    {0x00D9, 'U'}, {0x00DA, 'U'}, {0x00DB, 'U'},
    {0x00DD, 'Y'},
    {0x00E3, 'a'},
    {0x00F0, 'd'},
    {0x00F5, 'o'},
    {0x00F8, 'o'},
    {0x00FD, 'y'},
    {0x0131, 'i'},    // dotless i
    {0x0152, 'O'}, {0x0153, 'o'},  // Œ œ
    {0x0160, 'S'}, {0x0161, 's'},  // Š š
    {0x0178, 'Y'},    // Ÿ
    {0x017D, 'Z'}, {0x017E, 'z'},  // Ž ž
    {0x0192, 'f'},    // ƒ
    {0x02C6, '^'}, {0x02DC, '~'},
    {0x0393, 'G'}, {0x0398, 'T'}, {0x03A3, 'S'}, {0x03A6, 'F'}, {0x03A9, 'O'},
    {0x03B1, 'a'}, {0x03B4, 'd'}, {0x03B5, 'e'}, {0x03C0, 'p'}, {0x03C3, 's'},
    {0x03C4, 't'}, {0x03C6, 'f'},
    {0x2013, '-'}, {0x2014, '-'},
    {0x2017, '='},    // ‗
    {0x2018, '\''}, {0x2019, '\''}, {0x201A, ','},
    {0x201C, '"'}, {0x201D, '"'}, {0x201E, '"'},
    {0x2020, '+'}, {0x2021, '+'},
    {0x2026, '.'},    // …
    {0x2030, '%'},
    {0x2039, '<'}, {0x203A, '>'},
    {0x207F, 'n'},
    {0x20A7, 'P'},    // ₧
    {0x2122, 'T'},    // ™
    {0x2190, '<'}, {0x2191, '^'}, {0x2192, '>'}, {0x2193, 'v'},
    {0x2194, '-'}, {0x2195, '|'},
    {0x2219, 0x00B7}, // ∙ -> ·
    {0x221A, 'v'},    // √
    {0x221E, '8'},    // ∞
    {0x2229, 'n'},    // ∩
    {0x2248, '~'},    // ≈
    {0x2261, '='},    // ≡
    {0x2264, '<'}, {0x2265, '>'},
    {0x2310, 0x00AC}, // ⌐ -> ¬
    // Box drawing: horizontals, verticals, everything else a corner or a cross.
    {0x2500, '-'}, {0x2502, '|'},
    {0x250C, '+'}, {0x2510, '+'}, {0x2514, '+'}, {0x2518, '+'},
    {0x251C, '+'}, {0x2524, '+'}, {0x252C, '+'}, {0x2534, '+'}, {0x253C, '+'},
    {0x2550, '='}, {0x2551, '|'},
    {0x2552, '+'}, {0x2553, '+'}, {0x2554, '+'}, {0x2555, '+'}, {0x2556, '+'},
    {0x2557, '+'}, {0x2558, '+'}, {0x2559, '+'}, {0x255A, '+'}, {0x255B, '+'},
    {0x255C, '+'}, {0x255D, '+'}, {0x255E, '+'}, {0x255F, '+'}, {0x2560, '+'},
    {0x2561, '+'}, {0x2562, '+'}, {0x2563, '+'}, {0x2564, '+'}, {0x2565, '+'},
    {0x2566, '+'}, {0x2567, '+'}, {0x2568, '+'}, {0x2569, '+'}, {0x256A, '+'},
    {0x256B, '+'}, {0x256C, '+'},
    {0x25AC, '-'},    // ▬
    {0x25B2, '^'}, {0x25BA, '>'}, {0x25BC, 'v'}, {0x25C4, '<'},
    {0x25CB, 'o'},    // ○
    {0x263A, 'o'}, {0x263B, 'o'},  // ☺ ☻
};

// The comparison is strict, so a duplicate key fails as well as one out of order. best_fit()
// searches by halving and would miss entries in an unsorted table, hence the check at compile
// time.
constexpr bool best_fit_sorted() {
    for (std::size_t i = 1; i < std::size(k_best_fit); ++i)
        if (!(k_best_fit[i - 1].first < k_best_fit[i].first)) return false;
    return true;
}
static_assert(best_fit_sorted());

// The result is again a Unicode character, not a byte of a code page, so callers still have to
// look it up in their own reverse table. An empty result means that no substitute is listed.
std::optional<char32_t> best_fit(char32_t u) {
    const auto* end = std::end(k_best_fit);
    const auto* it = std::lower_bound(std::begin(k_best_fit), end, u,
                                      [](const auto& e, char32_t v) { return e.first < v; });
    // lower_bound stops at the first key not below u, which may be a larger key or the end, so the
    // key itself must be compared.
    if (it != end && it->first == u) return it->second;
    return std::nullopt;
}

// Unicode -> byte for one code page: exact text characters first, then the
// glyph positions of 0x01-0x1F and 0x7F. Sorted for lookup.
struct Reverse {
    // Holds 256 pairs of character and byte, one for each byte value, in both the DOS and the 1252
    // tables.
    std::vector<std::pair<char32_t, unsigned char>> exact;
    // Filled for the DOS code pages only; 1252 leaves it empty.
    std::vector<std::pair<char32_t, unsigned char>> glyph;

    // Binary search, valid only after v has been sorted by character. An empty v simply finds
    // nothing.
    static std::optional<unsigned char> find(const std::vector<std::pair<char32_t, unsigned char>>& v,
                                             char32_t u) {
        const auto it = std::lower_bound(v.begin(), v.end(), u,
                                         [](const auto& e, char32_t x) { return e.first < x; });
        if (it != v.end() && it->first == u) return it->second;
        return std::nullopt;
    }
};

// Turns the byte-to-character tables round: byte 0x80 stands for U+00C7, so the pair (U+00C7,
// 0x80) is stored. The two lists stay apart so that a text character can take precedence over a
// glyph position with the same character.
Reverse build_dos_reverse(const Table128& high) {
    Reverse r;
    for (unsigned b = 0; b < 128; ++b) r.exact.emplace_back(static_cast<char32_t>(b), static_cast<unsigned char>(b));
    for (unsigned b = 0; b < 128; ++b) r.exact.emplace_back(high[b], static_cast<unsigned char>(b + 128));
    // Starts at 1 because the glyph of byte 0x00 is a blank, U+0020, which must go to byte 0x20
    // and not to a zero byte.
    for (unsigned b = 1; b < 32; ++b) r.glyph.emplace_back(k_low_glyphs[b], static_cast<unsigned char>(b));
    r.glyph.emplace_back(k_glyph_7f, static_cast<unsigned char>(0x7F));
    // Pairs sort by character first, the order that find() relies on.
    std::sort(r.exact.begin(), r.exact.end());
    std::sort(r.glyph.begin(), r.glyph.end());
    return r;
}

// Both tables are built on the first call, whichever page is asked for, and then kept;
// initialization of function statics is thread-safe. A value other than cp850 gets the 437 table.
const Reverse& dos_reverse(CodePage cp) {
    static const Reverse r437 = build_dos_reverse(k_cp437_high);
    static const Reverse r850 = build_dos_reverse(k_cp850_high);
    return cp == CodePage::cp850 ? r850 : r437;
}

// Built once from ansi_char(), so the two directions cannot drift apart when the 1252 table is
// edited.
const Reverse& ansi_reverse() {
    static const Reverse r = [] {
        Reverse x;
        for (unsigned b = 0; b < 256; ++b) x.exact.emplace_back(ansi_char(static_cast<unsigned char>(b)),
                                                                 static_cast<unsigned char>(b));
        std::sort(x.exact.begin(), x.exact.end());
        return x;
    }();
    return r;
}

const Table128& high_table(CodePage cp) { return cp == CodePage::cp850 ? k_cp850_high : k_cp437_high; }

// Fixed tables byte -> byte between a DOS code page and 1252.
struct ByteMaps {
    std::array<unsigned char, 256> dos_to_ansi{};
    std::array<unsigned char, 256> ansi_to_dos{};
};

// Goes through Unicode in both directions, with best fits applied, so the maps are not inverses of
// each other. In 437, byte 0x80 is U+00C7 and becomes 0xC7, which maps back to 0x80; but 0xC4, the
// horizontal line U+2500, becomes '-', and '-' stays '-' on the way back.
ByteMaps build_byte_maps(CodePage cp) {
    ByteMaps m;
    for (unsigned b = 0; b < 256; ++b) {
        const auto ub = static_cast<unsigned char>(b);
        // ASCII maps to itself, control codes included, so line breaks and zero bytes pass through
        // unchanged.
        if (b < 128) {
            m.dos_to_ansi[b] = ub;
            m.ansi_to_dos[b] = ub;
            continue;
        }
        // '?' is left for characters with neither an exact match nor a best fit, such as the shade
        // U+2591 at 437's byte 0xB0.
        m.dos_to_ansi[b] = unicode_to_ansi(dos_char(ub, cp)).value_or('?');
        // The DOS lookup also tries glyph positions, so a byte of 0x80 or above can become a
        // control code: the 1252 bullet 0x95 is U+2022, which gives 0x07 in 437.
        m.ansi_to_dos[b] = unicode_to_dos(ansi_char(ub), cp).value_or('?');
    }
    return m;
}

// The first call fills both maps and, through the conversions used there, the reverse tables too.
// Those conversions must not call byte_maps() themselves, or its statics would be initialized
// recursively.
const ByteMaps& byte_maps(CodePage cp) {
    static const ByteMaps m437 = build_byte_maps(CodePage::cp437);
    static const ByteMaps m850 = build_byte_maps(CodePage::cp850);
    return cp == CodePage::cp850 ? m850 : m437;
}

}  // namespace

// Reads a byte as text: control codes stay control codes, where dos_glyph() would give their
// pictures. The high tables begin at byte 0x80, hence the offset.
char32_t dos_char(unsigned char b, CodePage cp) {
    if (b < 0x80) return b;
    return high_table(cp)[b - 0x80];
}

// Reads a byte as a picture on the screen: 0x01 gives U+263A here but U+0001 from dos_char(). Only
// 0x00-0x1F and 0x7F differ between the two.
char32_t dos_glyph(unsigned char b, CodePage cp) {
    if (b < 0x20) return k_low_glyphs[b];
    if (b == 0x7F) return k_glyph_7f;
    return dos_char(b, cp);
}

// The order of the three lookups decides the result. U+00A7 is a text character in 850 and gives
// 0xF5, but 437 has it only as a glyph and gives 0x15. The arrow U+2190 gives 0x1B from the glyphs
// before its best fit '<' is considered.
std::optional<unsigned char> unicode_to_dos(char32_t u, CodePage cp) {
    const Reverse& r = dos_reverse(cp);
    if (auto b = Reverse::find(r.exact, u)) return b;
    if (auto b = Reverse::find(r.glyph, u)) return b;
    if (auto f = best_fit(u)) {
        // The substitute is itself a character and may lie above ASCII: 850 lacks U+2219, whose
        // best fit U+00B7 is found there as byte 0xFA. Best fits are not chained; one step is all
        // that is tried.
        if (auto b = Reverse::find(r.exact, *f)) return b;
    }
    return std::nullopt;
}

// The 256 results are all different, since undefined bytes keep their own value (0x81 gives
// U+0081). A byte taken to Unicode and back through unicode_to_ansi() therefore comes out
// unchanged.
char32_t ansi_char(unsigned char b) {
    if (b >= 0x80 && b < 0xA0) return k_cp1252_80[b - 0x80];
    return b;
}

// Unlike the DOS direction there is no glyph step, so U+263A becomes 'o' by best fit instead of a
// control code.
std::optional<unsigned char> unicode_to_ansi(char32_t u) {
    const Reverse& r = ansi_reverse();
    if (auto b = Reverse::find(r.exact, u)) return b;
    if (auto f = best_fit(u)) {
        if (auto b = Reverse::find(r.exact, *f)) return b;
    }
    return std::nullopt;
}

// Decodes one character at pos, which must be below text.size(), as the first byte is read
// unchecked. On success pos moves past the sequence; on malformed input it moves one byte and the
// result is empty. Either way pos advances, so a caller's loop ends, and decoding resumes at the
// very next byte.
std::optional<char32_t> utf8_decode(std::string_view text, std::size_t& pos) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = at(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t len = 0;
    char32_t u = 0;
    char32_t min = 0;
    // The lead byte gives the length, the top bits of the value and the least value that needs
    // this length. 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 and above would exceed
    // U+10FFFF; these and stray continuation bytes fall to the last branch.
    if (b0 >= 0xC2 && b0 <= 0xDF) { len = 2; u = b0 & 0x1F; min = 0x80; }
    else if (b0 >= 0xE0 && b0 <= 0xEF) { len = 3; u = b0 & 0x0F; min = 0x800; }
    else if (b0 >= 0xF0 && b0 <= 0xF4) { len = 4; u = b0 & 0x07; min = 0x10000; }
    else {
        ++pos;
        return std::nullopt;
    }
    // Subtracting cannot wrap because pos is below the size; this check keeps the loop below from
    // reading past the end.
    if (text.size() - pos < len) {
        ++pos;
        return std::nullopt;
    }
    for (std::size_t i = 1; i < len; ++i) {
        const unsigned char bi = at(pos + i);
        if ((bi & 0xC0) != 0x80) {
            ++pos;
            return std::nullopt;
        }
        // Each continuation byte adds six bits. For E2 82 AC, u goes from 0x2 to 0x82 to 0x20AC.
        u = (u << 6) | (bi & 0x3F);
    }
    // Refuses what the lead byte alone cannot rule out: overlong forms (E0 80 80 gives 0, below
    // 0x800), values beyond Unicode (F4 90 80 80 gives 0x110000) and surrogates (ED A0 80 gives
    // 0xD800).
    if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
        ++pos;
        return std::nullopt;
    }
    pos += len;
    return u;
}

void utf8_append(std::string& out, char32_t u) {
    // Surrogates and values beyond Unicode have no valid UTF-8 form, so the replacement character
    // U+FFFD is written and the output stays well-formed.
    if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) u = 0xFFFD;
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        // The lead byte carries the length mark and the top bits, the rest six bits each: U+00C7
        // becomes C3 87.
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

std::string dos_to_utf8(std::string_view dos, CodePage cp) {
    std::string out;
    // Only an estimate: box drawing characters take three bytes each, and the string grows when
    // needed.
    out.reserve(dos.size() * 2);
    for (char c : dos) utf8_append(out, dos_char(static_cast<unsigned char>(c), cp));
    return out;
}

// Control codes turn into pictures too, so a line feed becomes U+25D9 and no longer breaks the
// line; a zero byte becomes a space. Text whose line structure matters needs dos_to_utf8().
std::string dos_to_utf8_glyphs(std::string_view dos, CodePage cp) {
    std::string out;
    out.reserve(dos.size() * 3);
    for (char c : dos) utf8_append(out, dos_glyph(static_cast<unsigned char>(c), cp));
    return out;
}

// Writes one byte per decoded character and one replacement per malformed byte, so the result is
// never longer than the input. In 437 a euro sign (E2 82 AC) gives a single replacement, while the
// cut-off sequence E2 82 gives two.
std::string utf8_to_dos(std::string_view utf8, CodePage cp, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto u = utf8_decode(utf8, pos);
        // Malformed input and a character without a counterpart both end as an empty b and are not
        // told apart.
        const auto b = u ? unicode_to_dos(*u, cp) : std::nullopt;
        out += b ? static_cast<char>(*b) : replacement;
    }
    return out;
}

unsigned char dos_to_ansi_char(unsigned char b, CodePage cp) { return byte_maps(cp).dos_to_ansi[b]; }
unsigned char ansi_to_dos_char(unsigned char b, CodePage cp) { return byte_maps(cp).ansi_to_dos[b]; }

// Works on a copy; one byte maps to one byte, so the length is kept.
std::string dos_to_ansi(std::string_view dos, CodePage cp) {
    std::string out(dos);
    dos_to_ansi_inplace(out, cp);
    return out;
}

std::string ansi_to_dos(std::string_view ansi, CodePage cp) {
    std::string out(ansi);
    ansi_to_dos_inplace(out, cp);
    return out;
}

void dos_to_ansi_inplace(std::span<char> buf, CodePage cp) {
    const auto& m = byte_maps(cp).dos_to_ansi;
    // The cast to unsigned char matters where char is signed: byte 0x80 would otherwise index the
    // map with a negative number. A zero byte does not end the conversion; the whole span is
    // converted.
    for (char& c : buf) c = static_cast<char>(m[static_cast<unsigned char>(c)]);
}

// Does not reliably undo dos_to_ansi_inplace(), since best fits and '?' lose the original byte;
// keep the source where it is needed again.
void ansi_to_dos_inplace(std::span<char> buf, CodePage cp) {
    const auto& m = byte_maps(cp).ansi_to_dos;
    for (char& c : buf) c = static_cast<char>(m[static_cast<unsigned char>(c)]);
}

std::string ansi_to_utf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size() * 2);
    for (char c : ansi) utf8_append(out, ansi_char(static_cast<unsigned char>(c)));
    return out;
}

// Same loop as utf8_to_dos(), with 1252 as the target: C3 87 gives the byte 0xC7. The replacement
// goes in as it is, so it should already be a 1252 byte.
std::string utf8_to_ansi(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto u = utf8_decode(utf8, pos);
        const auto b = u ? unicode_to_ansi(*u) : std::nullopt;
        out += b ? static_cast<char>(*b) : replacement;
    }
    return out;
}
