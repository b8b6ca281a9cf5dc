#include "platform/win/codepage.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Byte values of the letters and signs the programs print, per code page.
struct Letter {
    const char* utf8;
    int cp437;  // -1: not in the code page
    int cp850;
    int ansi;
};
const Letter k_letters[] = {
    {"Ä", 0x8E, 0x8E, 0xC4}, {"Ö", 0x99, 0x99, 0xD6}, {"Ü", 0x9A, 0x9A, 0xDC},
    {"ä", 0x84, 0x84, 0xE4}, {"ö", 0x94, 0x94, 0xF6}, {"ü", 0x81, 0x81, 0xFC},
    {"ß", 0xE1, 0xE1, 0xDF}, {"§", -1, 0xF5, 0xA7},   {"°", 0xF8, 0xF8, 0xB0},
    {"²", 0xFD, 0xFD, 0xB2}, {"³", -1, 0xFC, 0xB3},   {"µ", 0xE6, 0xE6, 0xB5},
    {"»", 0xAF, 0xAF, 0xBB}, {"½", 0xAB, 0xAB, 0xBD}, {"±", 0xF1, 0xF1, 0xB1},
};

std::string byte(int b) { return std::string(1, static_cast<char>(b)); }

TEST(CodePage, GermanLettersRoundTrip) {
    for (const auto& l : k_letters) {
        for (const CodePage cp : {CodePage::cp437, CodePage::cp850}) {
            const int b = cp == CodePage::cp437 ? l.cp437 : l.cp850;
            if (b < 0) continue;
            EXPECT_EQ(utf8_to_dos(l.utf8, cp), byte(b)) << l.utf8;
            EXPECT_EQ(dos_to_utf8(byte(b), cp), l.utf8) << l.utf8;
            EXPECT_EQ(dos_to_ansi(byte(b), cp), byte(l.ansi)) << l.utf8;
            EXPECT_EQ(ansi_to_dos(byte(l.ansi), cp), byte(b)) << l.utf8;
        }
        EXPECT_EQ(ansi_to_utf8(byte(l.ansi)), l.utf8);
        EXPECT_EQ(utf8_to_ansi(l.utf8), byte(l.ansi));
    }
    const std::string word = "Wärmedurchgangskoeffizient für Außenwände";
    EXPECT_EQ(dos_to_utf8(utf8_to_dos(word)), word);
    EXPECT_EQ(ansi_to_utf8(dos_to_ansi(utf8_to_dos(word))), word);
    EXPECT_EQ(dos_to_utf8(ansi_to_dos(utf8_to_ansi(word)), CodePage::cp850), word);
}

TEST(CodePage, SectionSignAndCubeIn437) {
    // 437 has no § of its own: it is typed and shown as the glyph of 0x15;
    // the text reading of 0x15 stays the control byte, as in Windows.
    EXPECT_EQ(utf8_to_dos("§ 3"), "\x15 3");
    EXPECT_EQ(ansi_to_dos("\xA7"), "\x15");
    EXPECT_EQ(dos_glyph(0x15), U'§');
    EXPECT_EQ(dos_to_utf8_glyphs("\x15 3"), "§ 3");
    EXPECT_EQ(dos_to_utf8("\x15"), "\x15");
    EXPECT_EQ(dos_to_ansi("\x15"), "\x15");
    // ³ has no place in 437: best fit.
    EXPECT_EQ(utf8_to_dos("m³"), "m3");
    EXPECT_EQ(ansi_to_dos("m\xB3"), "m3");
}

TEST(CodePage, BoxDrawing) {
    // The frame characters of both code pages, to UTF-8 and back.
    const std::string frame = "┌─┬─┐│├┼┤└┴┘╔═╦╗║╠╬╣╚╩╝░▒▓█▄▀■";
    for (const CodePage cp : {CodePage::cp437, CodePage::cp850}) {
        const std::string dos = utf8_to_dos(frame, cp);
        EXPECT_EQ(dos.find('?'), std::string::npos);
        EXPECT_EQ(dos_to_utf8(dos, cp), frame);
    }
    EXPECT_EQ(utf8_to_dos("┌─┐│└┘"), "\xDA\xC4\xBF\xB3\xC0\xD9");
    EXPECT_EQ(utf8_to_dos("╒╡", CodePage::cp437), "\xD5\xB5");
    // 850 gave some of 437's frame bytes to letters.
    EXPECT_EQ(dos_to_utf8("\xB5\xD5", CodePage::cp850), "Áı");
    // Into the window character set: the best fit of Windows' OemToChar.
    EXPECT_EQ(dos_to_ansi("\xDA\xC4\xC2\xBF\xB3\xC5\xCD\xBA\xC9"), "+-++|+=|+");
    EXPECT_EQ(dos_to_ansi("\xB0\xDB\xFE"), "???");
}

TEST(CodePage, GlyphsOfControlBytes) {
    const std::pair<unsigned char, char32_t> glyphs[] = {
        {0x00, U' '}, {0x01, U'☺'}, {0x02, U'☻'}, {0x03, U'♥'}, {0x07, U'•'}, {0x0D, U'♪'},
        {0x10, U'►'}, {0x14, U'¶'}, {0x18, U'↑'}, {0x19, U'↓'}, {0x1E, U'▲'}, {0x1F, U'▼'},
        {0x7F, U'⌂'}, {0x41, U'A'}, {0xAF, U'»'}, {0xFE, U'■'},
    };
    for (const auto& [b, g] : glyphs) {
        EXPECT_EQ(dos_glyph(b, CodePage::cp437), g) << int(b);
        EXPECT_EQ(dos_glyph(b, CodePage::cp850), g) << int(b);
        if (b > 0 && (b < 0x20 || b == 0x7F)) {
            EXPECT_EQ(dos_char(b), char32_t{b});  // the text reading is ASCII
            std::string u;
            utf8_append(u, g);
            EXPECT_EQ(utf8_to_dos(u), byte(b)) << int(b);  // a drawn glyph converts back
        }
    }
}

TEST(CodePage, TablesAreComplete) {
    // Every byte reads as a distinct character and converts back to itself.
    for (const CodePage cp : {CodePage::cp437, CodePage::cp850}) {
        std::set<char32_t> seen, seen_glyph;
        for (int b = 0; b < 256; ++b) {
            const auto ub = static_cast<unsigned char>(b);
            EXPECT_TRUE(seen.insert(dos_char(ub, cp)).second) << b;
            EXPECT_EQ(unicode_to_dos(dos_char(ub, cp), cp), ub) << b;
            // 850 has § and ¶ of its own, so only 437 owns every glyph alone.
            if (b > 0 && cp == CodePage::cp437) {
                EXPECT_TRUE(seen_glyph.insert(dos_glyph(ub, cp)).second) << b;
                EXPECT_EQ(unicode_to_dos(dos_glyph(ub, cp), cp), ub) << b;
            }
            // 1252 and back keeps every byte that 1252 can hold exactly.
            const unsigned char a = dos_to_ansi_char(ub, cp);
            if (unicode_to_ansi(dos_char(ub, cp)) && ansi_char(a) == dos_char(ub, cp)) {
                EXPECT_EQ(ansi_to_dos_char(a, cp), ub) << b;
            }
        }
    }
    for (int b = 0; b < 256; ++b) {
        const auto ub = static_cast<unsigned char>(b);
        EXPECT_EQ(unicode_to_ansi(ansi_char(ub)), ub) << b;
    }
}

TEST(CodePage, BestFitAndReplacement) {
    EXPECT_EQ(ansi_to_dos("\x80"), "?");                  // € nowhere in 437
    EXPECT_EQ(ansi_to_dos("\x93Zoll\x94 \x96 \xC0"), "\"Zoll\" - A");
    EXPECT_EQ(ansi_to_dos("\xC0\xC3", CodePage::cp850), "\xB7\xC7");  // 850 has them
    EXPECT_EQ(dos_to_ansi("\xE0\xE3\xEC"), "ap8");          // α π ∞
    EXPECT_EQ(utf8_to_dos("a€b", CodePage::cp437, '_'), "a_b");
    EXPECT_EQ(utf8_to_dos("中"), "?");
    EXPECT_EQ(utf8_to_ansi("→"), ">");
}

TEST(CodePage, InvalidUtf8NeverCrashes) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"\x80", "?"},                      // stray continuation byte
        {"a\xC3", "a?"},                    // cut off at the end
        {"\xC3(", "?("},                    // bad continuation
        {"\xC0\xAF", "??"},                 // overlong '/'
        {"\xE0\x80\xAF", "???"},            // overlong, three bytes
        {"\xED\xA0\x80", "???"},            // surrogate
        {"\xF4\x90\x80\x80", "????"},       // above U+10FFFF
        {"\xFF\xFEx", "??x"},
        {"\xC3\xA4\xE2\x94", "\x84??"},     // ä, then a cut three-byte form
        {std::string("\0\xC3\xBC", 3), std::string("\0\x81", 2)},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_to_dos(c.in), c.out);
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(utf8_to_dos(all).size(), 256u);
    EXPECT_EQ(utf8_to_ansi(all).size(), 256u);
}

TEST(CodePage, InPlaceKeepsLength) {
    char field[6] = {'\x84', '\x94', '\x81', 'x', '\xE1', '\x15'};
    dos_to_ansi_inplace(field);
    EXPECT_EQ(std::string(field, 6), "\xE4\xF6\xFCx\xDF\x15");
    ansi_to_dos_inplace(field);
    EXPECT_EQ(std::string(field, 6), "\x84\x94\x81x\xE1\x15");
}

}  // namespace
