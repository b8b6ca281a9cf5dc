// The drawing surface of the window library: an RGB pixel buffer with the
// graphics operations the framework draws with. The surface has no window of
// its own; a shell shows it (see screen.h for the surface of the program
// window).
//
// Coordinates are integer pixels, (0, 0) the top-left pixel, x to the right,
// y downwards. Every rectangle is given by two corners and is INCLUSIVE of
// both of them, in whichever order the corners come: (2, 1)-(5, 4) and
// (5, 4)-(2, 1) both cover the 4 x 4 pixels x = 2..5, y = 1..4. A line
// from (x1, y1) to (x2, y2) sets both end points.
//
// Everything is clipped at the edges of the surface: a shape partly outside
// draws its inside part, a shape wholly outside draws nothing, and no
// operation ever writes outside the buffer. Any int32_t coordinate is allowed,
// negative or huge; the work done depends on the visible part only.
//
// Not synchronised: one thread draws; a shell that shows the surface from
// another thread copies it under the lock of the screen (screen.h).
#pragma once

#include "platform/win/codepage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Font;

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

// The colour as the window system writes it in one integer: 0x00BBGGRR.
constexpr int32_t rgb_value(Rgb c) {
    return static_cast<int32_t>(c.r) | (static_cast<int32_t>(c.g) << 8) |
           (static_cast<int32_t>(c.b) << 16);
}
constexpr Rgb rgb_from_value(int32_t v) {
    return Rgb{static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
               static_cast<uint8_t>((v >> 16) & 0xFF)};
}

// The 16 colours of the screen palette, indices 0 to 15 (black, blue, green,
// cyan, red, magenta, brown, light grey, dark grey, and the bright eight).
// An index outside 0..15 gives black.
Rgb palette_rgb(int32_t index);
// The palette index of an RGB value; nothing when it is none of the 16.
std::optional<int32_t> palette_index(Rgb c);

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend constexpr bool operator==(Point, Point) = default;
};

// Filled shape or its outline.
enum class Draw : int32_t { border, fill };

// How a put image combines with the pixels on the surface, per colour
// channel. The numbers are the framework's put modes (0 copy, 1 AND, 2 OR,
// 3 exclusive OR); 4 is the inverted copy.
enum class PutMode : int32_t { copy = 0, and_op = 1, or_op = 2, xor_op = 3, inverted_copy = 4 };

// A pixel image got from a surface: width x height pixels, 3 bytes (R, G, B)
// each, row by row from the top.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
    // True when the pixel data matches the size (and the image is not empty).
    bool valid() const;
};

// Bytes of the fixed part of an image (its width and height) that
// image_size counts in front of the pixels.
inline constexpr int64_t k_image_header_bytes = 8;
// The largest image get_image makes (pixels); larger requests fail as an
// allocation would.
inline constexpr int64_t k_max_image_pixels = int64_t{1} << 26;
// The largest surface side.
inline constexpr int32_t k_max_surface_side = 16384;

// The fill mask: 8 rows of 8 bits, row y % 8 of the mask, bit 7 first for
// x % 8 == 0, anchored at the surface origin. A 1 bit is painted in the
// current colour, a 0 bit leaves the pixel as it was.
using FillMask = std::array<uint8_t, 8>;

class Surface {
public:
    // A black surface of width x height pixels. Sides are cut to
    // 0..k_max_surface_side; a surface of side 0 draws nothing.
    Surface(int32_t width = 0, int32_t height = 0);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // The pixels, 3 bytes (R, G, B) each, row by row; width() * 3 bytes a row.
    const std::vector<uint8_t>& pixels() const { return rgb_; }
    // Grows with every change of the pixels, so that a shell that shows the
    // surface copies it only when it changed (read under the screen's
    // mutex, like the pixels).
    uint64_t revision() const { return revision_; }

    // Current colour of lines, fills, pixels and text. set_color returns the
    // previous one. The start colour is white.
    Rgb color() const { return color_; }
    Rgb set_color(Rgb c);

    // Fill mask of filled rectangles and ellipses; nothing = solid (the
    // start state). set_fill_mask returns the previous mask.
    std::optional<FillMask> fill_mask() const { return fill_mask_; }
    std::optional<FillMask> set_fill_mask(std::optional<FillMask> m);

    // The 16-bit line style of lines and outlines: 0xFFFF solid (the start
    // state). Each line and each side of an outline starts with bit 15 at its
    // first point and takes the next lower bit for each further pixel,
    // repeating after 16 pixels; a 1 bit sets the pixel, a 0 bit leaves it.
    // The pixels count from the line's first point even where it lies
    // outside the surface. set_line_style returns the previous style.
    uint16_t line_style() const { return line_style_; }
    uint16_t set_line_style(uint16_t style);

    // Every pixel in colour c (the fill mask does not apply).
    void clear(Rgb c);

    // Filled rectangle (fill mask applies) or outline (line style applies;
    // the sides are drawn top, right, bottom, left, each from the corner
    // reached last).
    void rectangle(Draw kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // Current position: move_to sets it and returns the previous one;
    // line_to draws from it to (x, y) in the current colour and line style
    // and makes (x, y) current.
    Point position() const { return pos_; }
    Point move_to(int32_t x, int32_t y);
    void line_to(int32_t x, int32_t y);

    // One pixel in the current colour; returns the previous colour of the
    // pixel, nothing (and no change) outside the surface.
    std::optional<Rgb> set_pixel(int32_t x, int32_t y);
    std::optional<Rgb> get_pixel(int32_t x, int32_t y) const;

    // The ellipse that fits the bounding rectangle (x1, y1)-(x2, y2).
    void ellipse(Draw kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // The part of that ellipse's outline that runs counter-clockwise from the
    // ray through the centre and (xs, ys) to the ray through (xe, ye). Equal
    // rays give the whole outline. The line style does not apply.
    void arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t xs, int32_t ys,
             int32_t xe, int32_t ye);

    // Bytes an image of the rectangle takes (header and 3 bytes a pixel),
    // from its corners alone, whether or not it lies on the surface.
    static int64_t image_size(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // The image of the rectangle; its parts outside the surface are black.
    // An empty image when the rectangle holds more than k_max_image_pixels.
    Image get_image(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // Puts an image with its top-left corner at (x, y); the parts outside the
    // surface are dropped. An invalid image puts nothing.
    void put_image(int32_t x, int32_t y, const Image& image, PutMode mode);

    // Font of text output. select_font takes a font description (font.h);
    // it returns 0 when the font is in use, -1 when the description is
    // refused, which keeps the font that was in use. The start font is the
    // library's default font (k_default_font_description).
    int32_t select_font(std::string_view description);
    void set_font(std::shared_ptr<const Font> font);
    const Font& font() const;
    std::shared_ptr<const Font> font_ptr() const;

    // Code page of the DOS texts given to draw_text.
    CodePage code_page() const { return code_page_; }
    void set_code_page(CodePage cp) { code_page_ = cp; }

    // Writes a DOS text with the top-left corner of its first character cell
    // at (x, y): one cell of the font's width and height a character, the
    // glyph in the current colour. With a background the cells are filled
    // with it first (the fill mask does not apply). Which glyph a byte
    // shows is the font's choice (Font::codepoint_for).
    void draw_text(int32_t x, int32_t y, std::string_view dos,
                   std::optional<Rgb> background = std::nullopt);
    // The same for Unicode characters (no conversion).
    void draw_chars(int32_t x, int32_t y, std::u32string_view chars,
                    std::optional<Rgb> background = std::nullopt);
    // Text at an angle: the cells of draw_text laid out from (x, y) and the
    // whole text turned about (x, y) by angle radians, counter-clockwise as
    // the eye sees it (0 is draw_text without a background). Each pixel of
    // the turned text's bounding box shows the glyph pixel it turns back
    // onto, so the text has no holes at any angle. An angle that is not
    // finite draws nothing.
    void draw_text_turned(int32_t x, int32_t y, std::string_view dos, double angle);

private:
    void fill_clipped(int64_t x1, int64_t y1, int64_t x2, int64_t y2, bool masked);
    void plot(int64_t x, int64_t y);
    void draw_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    void draw_cell(int64_t x, int64_t y, char32_t c, const std::optional<Rgb>& background);

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint8_t> rgb_;
    uint64_t revision_ = 0;
    Rgb color_{255, 255, 255};
    std::optional<FillMask> fill_mask_;
    uint16_t line_style_ = 0xFFFF;
    Point pos_;
    mutable std::shared_ptr<const Font> font_;  // the default font until one is set
    CodePage code_page_ = CodePage::cp437;
};
