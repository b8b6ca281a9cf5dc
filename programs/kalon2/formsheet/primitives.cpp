/*
 * Draws texts, numbers, marks and header lines at page positions given in millimetres. The number
 * writers format through form_number_text and pass the result to draw_number, which ends in
 * Br_text like the header writers. Br_text and the marks convert their position with Mwtran, so
 * the page scaling must be set beforehand. The strokes of the marks are relative, each starting
 * where the last one ended.
 */
#include "programs/kalon2/formsheet/primitives.h"

#include <algorithm>
#include <cmath>

#include "framework/files/layout.h"
#include "framework/plot/mplot.h"
#include "incl/kalo.h"
#include "platform/win/text.h"

namespace {

// The text taken as a field of 160 characters.
std::string field_text(std::string_view text) {
    // Cutting and padding to exactly 160 characters lets Br_text plot any count up to 160 without
    // running past the end of a short text.
    std::string t(text.substr(0, std::min<std::size_t>(text.size(), kFormTextLength)));
    t.resize(kFormTextLength, ' ');
    return t;
}

void draw_number(const float& x, const float& y, const std::string& buffer) {
    // An empty buffer is how form_number_text says that the amount is too small to print.
    if (buffer.empty()) return;
    Br_text(3, x, y, 16.0F, 2.0F, 10, buffer);
}

}  // namespace

void Br_text(const int32_t& pen, const float& x, const float& y, const float& width, const float& height,
             const int32_t& n, std::string_view text) {
    // A field without characters or without width would give a character
    // size of no finite value.
    if (n <= 0 || width == 0.0F) return;
    const int32_t count = std::min(n, kFormTextLength);
    const std::string t = field_text(text);
    // One comparison covers two cases: a wholly blank text gives npos, and a text whose first
    // character lies beyond count gives a position at or above it.
    if (t.find_first_not_of(' ') >= static_cast<std::size_t>(count)) return;
    const float h = height / kFieldFactor;
    // The width is shared among the characters: 16 mm for 10 characters is 1.6 mm each, divided by
    // 2.8575 about 0.56.
    const float w = width / static_cast<float>(count) / kFieldFactor;
    Mcsize(w, h, 0.0F);
    Mpen(pen);
    float u = 0.0F, v = 0.0F;
    Mwtran(x, y, u, v);
    Mmove(u, v);
    Mcplot(t, count, 0.0F, "", 0);
}

std::string form_number_text(float value, std::string_view fixed, std::string_view exponent, float threshold) {
    if (std::abs(value) < 0.005F) return {};
    std::string t = fmt_line(fixed, value);
    // A positive value that its fixed layout cannot hold is written in the
    // exponent layout; a negative one keeps the asterisks.
    if (value > 0.0F && (value > threshold || t.find('*') != std::string::npos)) t = fmt_line(exponent, value);
    // Padded to 20 so that the buffer has a fixed length, although draw_number plots only the
    // first ten characters.
    t.resize(20, ' ');
    return t;
}

void Brreal(const float& x, const float& y, const float& value) {
    draw_number(x, y, form_number_text(value, "(F10.2)", "(E10.5)", 9999999.0F));
}

void Brreal3(const float& x, const float& y, const float& value) {
    draw_number(x, y, form_number_text(value, "(F10.3)", "(E10.5)", 9999999.0F));
}

void Brreal7(const float& x, const float& y, const float& value) {
    // With F7.2, 9999.5 would still fit but exceeds the threshold and takes the exponent layout,
    // while -1234.5 needs eight characters and stays as asterisks.
    draw_number(x, y, form_number_text(value, "(F7.2)", "(E7.2)", 9999.0F));
}

void Brreal8(const float& x, const float& y, const float& value) {
    draw_number(x, y, form_number_text(value, "(F8.2)", "(E8.3)", 99999.0F));
}

void Brint(const float& x, const float& y, const int32_t& value) {
    if (value == 0) return;
    std::string t = fmt_line("(I10)", value);
    t.resize(20, ' ');
    draw_number(x, y, t);
}

namespace {
void move_to_point(const float& x, const float& y) {
    float u = 0.0F, v = 0.0F;
    Mwtran(x, y, u, v);
    Mmove(u, v);
}
}  // namespace

void Brsigma(const float& x, const float& y) {
    move_to_point(x, y);
    Mpen(1);
    Miplot(1.5F, 0.0F);
    // Returns to the start without drawing, so that the diagonals begin at the left end of the
    // base line.
    Mimove(-1.5F, 0.0F);
    Miplot(0.8F, 1.5F);
    Miplot(-0.8F, 1.5F);
    Miplot(1.5F, 0.0F);
}

// From the point the path runs through (0, 3), (1.5, 3), (2.5, -0.5) and (3.5, 4), then along the
// bar, so the tip reaches 0.5 below the point. The index is placed in page millimetres instead.
void Brwurzel(const float& x, const float& y, const float& bar) {
    move_to_point(x, y);
    Mpen(1);
    Mimove(0.0F, 3.0F);
    Miplot(1.5F, 0.0F);
    Miplot(1.0F, -3.5F);
    Miplot(1.0F, 4.5F);
    Miplot(bar, 0.0F);
    Miplot(0.5F, -1.0F);
    Br_text(1, x, y + 2.5F, 1.0F, 1.4F, 1, "3");
}

void Breta(const float& x, const float& y) {
    Mpen(1);
    float u = 0.0F, v = 0.0F;
    Mwtran(x, y, u, v);
    Mcirc(30.0F, u + 0.25F, v + 1.0F, 0.5F, 0.5F, 0.0F, 3.14F, 0.0F);
    Mcirc(30.0F, u + 1.5F, v + 0.5F, 1.0F, 1.0F, 1.0F, 1.14F, 0.0F);
    // Back to the plot point after the arcs, because the strokes below are relative to it.
    Mmove(u, v);
    Mimove(0.6F, 0.0F);
    Miplot(0.0F, 1.0F);
    Mimove(1.4F, 0.5F);
    Miplot(0.0F, -3.5F);
}

void Brpara(const int32_t& pen, const float& x, const float& y, const float& width, const float& height) {
    Br_text(pen, x, y, width, height, 1, "s");
    // Raised by a third of the height, so the two letters overlap into one sign.
    Br_text(pen, x, y + height / 3.0F, width, height, 1, "s");
}

// A ticked box takes two calls, one with flag 0 for the frame and one with another flag for the
// cross.
void Klnkast(const float& x, const float& y, const int32_t& flag) {
    if (flag == 0) {
        Mwbox(1, 1, x, y, 5.0F, 5.0F, 0.0F);
        return;
    }
    Mwline(1, 1, x, y, x + 5.0F, y + 5.0F);
    Mwline(1, 1, x + 5.0F, y, x, y + 5.0F);
}

void Txt_kopf(const float& y) {
    Text<80> line;
    line.set_slice(1, 30, kalo.text_line(1).view());
    line.set_slice(31, 60, kalo.text_line(2).view());
    Br_text(3, 69.0F, y + 9.5F, 106.0F, 2.0F, 60, line.view());
    const float x[2] = {21.0F, 117.0F};
    const float dy[2] = {5.0F, 0.5F};
    for (int32_t row = 0; row < 2; ++row) {
        for (int32_t col = 0; col < 2; ++col) {
            Br_text(3, x[col], y + dy[row], 54.0F, 2.0F, 30, kalo.text_line(3 + 2 * row + col).view());
        }
    }
}

void Txtkopf2(const float& y) {
    if (kalo.word(KALO::kWordPrintFirst) == 0) return;
    for (int32_t a = 1; a <= 4; ++a) {
        Br_text(3, 15.0F, y + 18.75F - 4.25F * static_cast<float>(a), 54.0F, 2.0F, 30, kalo.preparer(a).view());
    }
}
