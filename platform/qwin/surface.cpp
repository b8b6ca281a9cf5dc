/*
 * Draws lines, boxes, ellipses, images and text into a packed RGB buffer, three bytes a pixel with
 * rows from the top. Shapes are reduced either to single pixels through plot or to row spans
 * through fill_clipped, and both clip to the surface, so callers may pass coordinates far outside
 * it. Colour, fill mask, line style, pen position and font are state kept between calls. Each path
 * that writes pixels also raises revision_. Coordinates are widened to 64 bits before arithmetic,
 * so extreme 32-bit input does not overflow.
 */
#include "platform/qwin/surface.h"

#include <cstring>

#include "platform/qwin/font.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The sixteen entries are all different, so palette_index(palette_rgb(i)) gives i back for 0 to
// 15.
constexpr std::array<Rgb, 16> k_palette = {{
    {0, 0, 0},       {0, 0, 128},     {0, 128, 0},     {0, 128, 128},
    {128, 0, 0},     {128, 0, 128},   {128, 128, 0},   {192, 192, 192},
    {128, 128, 128}, {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
    {255, 0, 0},     {255, 0, 255},   {255, 255, 0},   {255, 255, 255},
}};

// Angle of (dx, dy) with y downwards, counter-clockwise on screen, 0 to 2 pi.
double screen_angle(double dx, double dy) {
    // dy is negated because atan2 expects y upwards. A point straight above the centre, (0, -1),
    // gives pi/2; one straight below gives -pi/2, which the next line lifts to 3 pi/2.
    double a = std::atan2(-dy, dx);
    if (a < 0) a += 2 * std::numbers::pi;
    return a;
}

}  // namespace

Rgb palette_rgb(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(k_palette.size())) return Rgb{};
    return k_palette[static_cast<std::size_t>(index)];
}

// Exact match only: a colour that differs in one component has no index, and no nearest one is
// sought.
std::optional<int32_t> palette_index(Rgb c) {
    for (std::size_t i = 0; i < k_palette.size(); ++i)
        if (k_palette[i] == c) return static_cast<int32_t>(i);
    return std::nullopt;
}

bool Image::valid() const {
    // The sides are tested before the casts, since a negative side would turn into a huge unsigned
    // number.
    return width > 0 && height > 0 &&
           rgb.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
}

// Sides out of range are clamped, not refused; a side of 0 gives an empty buffer on which all
// drawing is clipped away. The buffer is sized from the clamped members, so width_ and height_
// must be declared before rgb_.
Surface::Surface(int32_t width, int32_t height)
    : width_(std::clamp(width, 0, k_max_surface_side)),
      height_(std::clamp(height, 0, k_max_surface_side)),
      rgb_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3, 0) {}

// Returns the former colour so that a caller can put it back afterwards, as draw_cell does.
Rgb Surface::set_color(Rgb c) {
    const Rgb old = color_;
    color_ = c;
    return old;
}

std::optional<FillMask> Surface::set_fill_mask(std::optional<FillMask> m) {
    const auto old = fill_mask_;
    fill_mask_ = m;
    return old;
}

uint16_t Surface::set_line_style(uint16_t style) {
    const uint16_t old = line_style_;
    line_style_ = style;
    return old;
}

// Ignores the current colour and the fill mask, and counts as one revision whatever the size.
void Surface::clear(Rgb c) {
    ++revision_;
    for (std::size_t i = 0; i + 2 < rgb_.size(); i += 3) {
        rgb_[i] = c.r;
        rgb_[i + 1] = c.g;
        rgb_[i + 2] = c.b;
    }
}

void Surface::plot(int64_t x, int64_t y) {
    // The clip for everything drawn pixel by pixel; callers rely on it and pass points off the
    // surface.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    ++revision_;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                           static_cast<std::size_t>(x)) * 3;
    rgb_[i] = color_.r;
    rgb_[i + 1] = color_.g;
    rgb_[i + 2] = color_.b;
}

// Fills the box with both corners included, given in either order. The mask applies only when
// masked is true and one is set; otherwise the fill is solid.
void Surface::fill_clipped(int64_t x1, int64_t y1, int64_t x2, int64_t y2, bool masked) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max<int64_t>(x1, 0);
    y1 = std::max<int64_t>(y1, 0);
    x2 = std::min<int64_t>(x2, int64_t{width_} - 1);
    y2 = std::min<int64_t>(y2, int64_t{height_} - 1);
    // Tested after clipping: a box wholly off the surface has its limits crossed by now, and the
    // width below would not be positive.
    if (x1 > x2 || y1 > y2) return;
    ++revision_;
    const bool use_mask = masked && fill_mask_.has_value();
    const std::size_t w = static_cast<std::size_t>(width_);
    const std::size_t n = static_cast<std::size_t>(x2 - x1 + 1);
    // One row of the colour, copied into every unmasked row.
    std::vector<uint8_t> row(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        row[i * 3] = color_.r;
        row[i * 3 + 1] = color_.g;
        row[i * 3 + 2] = color_.b;
    }
    for (int64_t y = y1; y <= y2; ++y) {
        // The mask is anchored to the surface, not to the box, so neighbouring fills continue one
        // pattern without a seam. Row y uses byte y & 7; row 10 uses byte 2.
        const uint8_t bits = use_mask ? (*fill_mask_)[static_cast<std::size_t>(y & 7)] : 0xFF;
        uint8_t* dst = rgb_.data() + (static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x1)) * 3;
        if (bits == 0xFF) {
            std::memcpy(dst, row.data(), row.size());
            continue;
        }
        // The top bit belongs to the columns whose x is a multiple of 8. With bits 0xAA the even
        // columns are painted and the odd ones keep what they had.
        for (int64_t x = x1; x <= x2; ++x)
            if (bits & (0x80 >> (x & 7))) plot(x, y);
    }
}

void Surface::rectangle(Draw kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (kind == Draw::fill) {
        fill_clipped(x1, y1, x2, y2, true);
        return;
    }
    const int64_t l = std::min(x1, x2), r = std::max(x1, x2);
    const int64_t t = std::min(y1, y2), b = std::max(y1, y2);
    // The sides run round the box from the top left, and each starts the line style afresh at its
    // own first pixel.
    draw_line(l, t, r, t);
    draw_line(r, t, r, b);
    draw_line(r, b, l, b);
    draw_line(l, b, l, t);
}

Point Surface::move_to(int32_t x, int32_t y) {
    const Point old = pos_;
    pos_ = Point{x, y};
    return old;
}

// The pen moves to the end point even when nothing of the line was visible. Both ends are drawn,
// so joined segments share a pixel.
void Surface::line_to(int32_t x, int32_t y) {
    draw_line(pos_.x, pos_.y, x, y);
    pos_ = Point{x, y};
}

// Pixel i of the line (i = 0 .. n, n the length along the major axis) lies
// at major + i along the major axis and at the minor coordinate rounded from
// the exact line. Only the pixels whose major coordinate is on the surface
// are visited; the line style counts from pixel 0.
void Surface::draw_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    const int64_t dx = x2 - x1, dy = y2 - y1;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    // Stepping along the longer axis gives one pixel per step and leaves no gaps; at equal lengths
    // x is taken. From here a is the coordinate along that axis and b the one across it.
    const bool x_major = adx >= ady;
    const int64_t n = x_major ? adx : ady;
    const int64_t a0 = x_major ? x1 : y1;
    const int64_t b0 = x_major ? y1 : x1;
    const int64_t sa = (x_major ? dx : dy) < 0 ? -1 : 1;
    const int64_t sb = (x_major ? dy : dx) < 0 ? -1 : 1;
    const int64_t nb = x_major ? ady : adx;
    const int64_t extent = x_major ? width_ : height_;
    // lo and hi bound the steps whose major coordinate is on the surface. On a width of 100, a
    // line from x = -5 to 200 visits steps 5 to 104 of 205. The minor coordinate is not clipped
    // here but in plot.
    int64_t lo = 0, hi = n;
    if (sa > 0) {
        lo = std::max<int64_t>(lo, -a0);
        hi = std::min<int64_t>(hi, extent - 1 - a0);
    } else {
        lo = std::max<int64_t>(lo, a0 - (extent - 1));
        hi = std::min<int64_t>(hi, a0);
    }
    if (lo > hi) return;
    // off(i) = floor((2 i nb + n) / 2n), kept as quotient and remainder from
    // one division at the first visible pixel on (nb <= n, so each step adds
    // at most one).
    int64_t off = 0, rem = 0;
    const int64_t den = 2 * n;
    if (n > 0) {
        // Below 2^30 the product 2 * lo * nb stays under 2^61 and fits 64 bits. Ends at opposite
        // extremes of the 32-bit range can differ by nearly 2^32, and then the product needs the
        // 128-bit branch.
        constexpr int64_t small = int64_t{1} << 30;
        if (lo < small && nb < small && n < small) {
            const int64_t num = 2 * lo * nb + n;
            off = num / den;
            rem = num % den;
        } else {
            const __int128 num = static_cast<__int128>(2) * lo * nb + n;
            off = static_cast<int64_t>(num / den);
            rem = static_cast<int64_t>(num % den);
        }
    }
    for (int64_t i = lo; i <= hi; ++i) {
        // The style repeats every 16 pixels from the top bit: 0xFF00 draws pixels 0 to 7 and
        // leaves out 8 to 15. Skipped pixels still advance the remainder below.
        if (line_style_ & (0x8000u >> (i & 15))) {
            const int64_t a = a0 + sa * i;
            const int64_t b = b0 + sb * off;
            if (x_major)
                plot(a, b);
            else
                plot(b, a);
        }
        if (n > 0) {
            // From (0, 0) to (4, 2), den is 8 and rem starts at 4. Each step adds 4, so y runs 0,
            // 1, 1, 2, 2: exact halves round away from the start. For a single point n is 0 and
            // there is nothing to advance.
            rem += 2 * nb;
            if (rem >= den) {
                rem -= den;
                ++off;
            }
        }
    }
}

// Paints with the current colour and returns the colour that was there; off the surface it paints
// nothing and returns nullopt.
std::optional<Rgb> Surface::set_pixel(int32_t x, int32_t y) {
    const auto old = get_pixel(x, y);
    if (old) plot(x, y);
    return old;
}

std::optional<Rgb> Surface::get_pixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return std::nullopt;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                           static_cast<std::size_t>(x)) * 3;
    return Rgb{rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

namespace {

// The bounding box with its corners sorted, plus its centre and radii as doubles. The centre falls
// between two pixels when a side has an even number of them: columns 0 to 3 give cx = 1.5 and a =
// 1.5.
struct EllipseBox {
    int64_t x1, y1, x2, y2;
    double cx, cy, a, b;
    EllipseBox(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2)
        : x1(std::min(ax1, ax2)), y1(std::min(ay1, ay2)), x2(std::max(ax1, ax2)),
          y2(std::max(ay1, ay2)) {
        cx = (static_cast<double>(x1) + static_cast<double>(x2)) / 2;
        cy = (static_cast<double>(y1) + static_cast<double>(y2)) / 2;
        a = (static_cast<double>(x2) - static_cast<double>(x1)) / 2;
        b = (static_cast<double>(y2) - static_cast<double>(y1)) / 2;
    }
    // Half the extent of the ellipse across at a distance d from the centre
    // along the other axis (radius r of that axis, radius s of this one).
    static double half(double d, double r, double s) {
        // r must not be 0, so callers treat flat boxes separately. The clamp keeps rounding errors
        // from making the root's argument negative.
        const double t = std::clamp(d / r, -1.0, 1.0);
        return s * std::sqrt(1.0 - t * t);
    }
    // The pixels nearest to c - h and c + h, rounded alike on both sides so
    // that the shape is symmetric in its box.
    static int64_t low(double c, double h) { return static_cast<int64_t>(std::floor(c - h + 0.5)); }
    // Exact halves round inwards on both sides: c = 2 and h = 1.5 give 1 and 3.
    static int64_t high(double c, double h) { return static_cast<int64_t>(std::ceil(c + h - 0.5)); }
};

}  // namespace

void Surface::ellipse(Draw kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const EllipseBox e(x1, y1, x2, y2);
    // A box one pixel wide or high has a radius of 0, by which half would divide, so it is drawn
    // as a straight bar; the mask applies only to a fill.
    if (e.a == 0 || e.b == 0) {
        fill_clipped(e.x1, e.y1, e.x2, e.y2, kind == Draw::fill);
        return;
    }
    const int64_t ylo = std::max<int64_t>(e.y1, 0), yhi = std::min<int64_t>(e.y2, int64_t{height_} - 1);
    if (kind == Draw::fill) {
        for (int64_t y = ylo; y <= yhi; ++y) {
            // One span for each row. In a box from 0 to 4 both ways, row 0 has h = 0 and covers
            // only column 2; row 1 has h of about 1.73 and covers columns 0 to 4.
            const double h = EllipseBox::half(static_cast<double>(y) - e.cy, e.b, e.a);
            fill_clipped(EllipseBox::low(e.cx, h), y, EllipseBox::high(e.cx, h), y, true);
        }
        return;
    }
    // Equal start and end points make arc draw the whole outline.
    arc(x1, y1, x2, y2, 0, 0, 0, 0);
}

// Draws the outline counter-clockwise from the direction of (xs, ys) to that of (xe, ye), both
// seen from the centre. These points need not lie on the ellipse, since only their angles count.
// The line style has no effect here.
void Surface::arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t xs, int32_t ys,
                  int32_t xe, int32_t ye) {
    const EllipseBox e(x1, y1, x2, y2);
    const bool whole = xs == xe && ys == ye;
    const double start = screen_angle(xs - e.cx, ys - e.cy);
    double span = screen_angle(xe - e.cx, ye - e.cy) - start;
    // An arc that passes angle 0 gets a negative difference: from 3 pi/2 to pi/2 it is -pi, which
    // becomes a span of pi through the right-hand side.
    if (span < 0) span += 2 * std::numbers::pi;
    const auto put = [&](int64_t x, int64_t y) {
        if (!whole) {
            // Measuring from the start angle turns the test into one comparison with span, even
            // where the arc crosses angle 0.
            double d = screen_angle(static_cast<double>(x) - e.cx, static_cast<double>(y) - e.cy) - start;
            if (d < 0) d += 2 * std::numbers::pi;
            if (d > span) return;
        }
        plot(x, y);
    };
    if (e.a == 0 || e.b == 0) {
        const int64_t xlo = std::max<int64_t>(e.x1, 0), xhi = std::min<int64_t>(e.x2, int64_t{width_} - 1);
        const int64_t ylo = std::max<int64_t>(e.y1, 0), yhi = std::min<int64_t>(e.y2, int64_t{height_} - 1);
        for (int64_t y = ylo; y <= yhi; ++y)
            for (int64_t x = xlo; x <= xhi; ++x) put(x, y);
        return;
    }
    // Each column and each row of the box inside the surface gets the
    // outline points it crosses, so steep and flat parts are both closed.
    const int64_t xlo = std::max<int64_t>(e.x1, 0), xhi = std::min<int64_t>(e.x2, int64_t{width_} - 1);
    // Columns alone would leave gaps where the outline is steep, rows alone where it is flat. A
    // pixel met by both passes just gets the same colour twice.
    for (int64_t x = xlo; x <= xhi; ++x) {
        const double h = EllipseBox::half(static_cast<double>(x) - e.cx, e.a, e.b);
        put(x, EllipseBox::low(e.cy, h));
        put(x, EllipseBox::high(e.cy, h));
    }
    const int64_t ylo = std::max<int64_t>(e.y1, 0), yhi = std::min<int64_t>(e.y2, int64_t{height_} - 1);
    for (int64_t y = ylo; y <= yhi; ++y) {
        const double h = EllipseBox::half(static_cast<double>(y) - e.cy, e.b, e.a);
        put(EllipseBox::low(e.cx, h), y);
        put(EllipseBox::high(e.cx, h), y);
    }
}

// The bytes for a box with both corners included: (0, 0) to (9, 4) is 10 by 5 pixels, so 150 bytes
// plus the header.
int64_t Surface::image_size(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int64_t w = std::abs(int64_t{x2} - x1) + 1;
    const int64_t h = std::abs(int64_t{y2} - y1) + 1;
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    // Dividing the limit instead of multiplying the sides avoids the overflow being tested for; a
    // size too large is reported as the largest int64_t.
    if (h > (top - k_image_header_bytes) / 3 / w) return top;
    return k_image_header_bytes + w * h * 3;
}

Image Surface::get_image(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    const int64_t l = std::min(x1, x2), r = std::max(x1, x2);
    const int64_t t = std::min(y1, y2), b = std::max(y1, y2);
    const int64_t w = r - l + 1, h = b - t + 1;
    // Each side is tested before the product, because two sides near 2^32 would overflow 64 bits
    // when multiplied.
    if (w > k_max_image_pixels || h > k_max_image_pixels || w * h > k_max_image_pixels) return {};
    Image img;
    img.width = static_cast<int32_t>(w);
    img.height = static_cast<int32_t>(h);
    // The image keeps the full size asked for. Parts of the box off the surface stay black, since
    // only the overlap is copied over these zeros.
    img.rgb.assign(static_cast<std::size_t>(w * h * 3), 0);
    const int64_t cx1 = std::max<int64_t>(l, 0), cx2 = std::min<int64_t>(r, int64_t{width_} - 1);
    if (cx1 > cx2) return img;
    const std::size_t bytes = static_cast<std::size_t>(cx2 - cx1 + 1) * 3;
    for (int64_t y = std::max<int64_t>(t, 0); y <= std::min<int64_t>(b, int64_t{height_} - 1); ++y) {
        const std::size_t src = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                 static_cast<std::size_t>(cx1)) * 3;
        const std::size_t dst = (static_cast<std::size_t>(y - t) * static_cast<std::size_t>(w) +
                                 static_cast<std::size_t>(cx1 - l)) * 3;
        std::copy_n(rgb_.begin() + static_cast<std::ptrdiff_t>(src), bytes,
                    img.rgb.begin() + static_cast<std::ptrdiff_t>(dst));
    }
    return img;
}

void Surface::put_image(int32_t x, int32_t y, const Image& image, PutMode mode) {
    if (!image.valid()) return;
    // Only the overlap of image and surface is touched. An image placed at x = -3 starts with its
    // column 3 at surface column 0.
    const int64_t cx1 = std::max<int64_t>(x, 0);
    const int64_t cx2 = std::min<int64_t>(int64_t{x} + image.width - 1, int64_t{width_} - 1);
    if (cx1 > cx2) return;
    const int64_t cy1 = std::max<int64_t>(y, 0);
    const int64_t cy2 = std::min<int64_t>(int64_t{y} + image.height - 1, int64_t{height_} - 1);
    ++revision_;
    const std::size_t n = static_cast<std::size_t>(cx2 - cx1 + 1) * 3;
    for (int64_t sy = cy1; sy <= cy2; ++sy) {
        uint8_t* dst = rgb_.data() + (static_cast<std::size_t>(sy) * static_cast<std::size_t>(width_) +
                                      static_cast<std::size_t>(cx1)) * 3;
        const uint8_t* src = image.rgb.data() +
                             (static_cast<std::size_t>(sy - y) * static_cast<std::size_t>(image.width) +
                              static_cast<std::size_t>(cx1 - x)) * 3;
        switch (mode) {
        case PutMode::copy: std::memmove(dst, src, n); break;
        // The and, or and xor modes combine the colour bytes already on the surface with those of
        // the image; putting the same image twice with xor restores what was there.
        case PutMode::and_op: for (std::size_t i = 0; i < n; ++i) dst[i] &= src[i]; break;
        case PutMode::or_op: for (std::size_t i = 0; i < n; ++i) dst[i] |= src[i]; break;
        case PutMode::xor_op: for (std::size_t i = 0; i < n; ++i) dst[i] ^= src[i]; break;
        case PutMode::inverted_copy:
            for (std::size_t i = 0; i < n; ++i) dst[i] = static_cast<uint8_t>(~src[i]);
            break;
        }
    }
}

int32_t Surface::select_font(std::string_view description) {
    // The new font is opened first, so a description that fails returns -1 and leaves the current
    // font in use.
    auto f = Font::open(description);
    if (!f) return -1;
    font_ = std::move(f);
    return 0;
}

void Surface::set_font(std::shared_ptr<const Font> font) {
    // A null pointer is ignored and the font kept.
    if (font) font_ = std::move(font);
}

const Font& Surface::font() const { return *font_ptr(); }

std::shared_ptr<const Font> Surface::font_ptr() const {
    // The default font is fetched on first need and kept, even through this const method, so a
    // surface that never draws text never loads one.
    if (!font_) font_ = Font::default_font();
    return font_;
}

// x and y are the cell's top left corner. Without a background only the glyph's own pixels change,
// and what lies behind shows through.
void Surface::draw_cell(int64_t x, int64_t y, char32_t c, const std::optional<Rgb>& background) {
    const Font& f = font();
    const int64_t w = f.cell_width(), h = f.cell_height();
    // Cells wholly outside are dropped before the glyph is looked up; partly visible ones go on
    // and are clipped pixel by pixel.
    if (x >= width_ || y >= height_ || x + w <= 0 || y + h <= 0) return;
    if (background) {
        // fill_clipped paints in the current colour, so the background is swapped in for the fill
        // and the text colour restored before the glyph. The fill mask is left out, making the
        // background solid.
        const Rgb fg = set_color(*background);
        fill_clipped(x, y, x + w - 1, y + h - 1, false);
        set_color(fg);
    }
    const GlyphMask& m = f.glyph(c);
    for (int64_t gy = 0; gy < h; ++gy)
        for (int64_t gx = 0; gx < w; ++gx)
            if (m[static_cast<std::size_t>(gy * w + gx)]) plot(x + gx, y + gy);
}

void Surface::draw_text(int32_t x, int32_t y, std::string_view dos, std::optional<Rgb> background) {
    const Font& f = font();
    const int64_t w = f.cell_width();
    for (std::size_t i = 0; i < dos.size(); ++i) {
        const int64_t cx = int64_t{x} + static_cast<int64_t>(i) * w;
        // Later cells lie further right still, so the loop can end here. Cells left of the surface
        // are passed over by draw_cell, as text may run into view.
        if (cx >= width_) break;
        draw_cell(cx, y, f.codepoint_for(static_cast<unsigned char>(dos[i]), code_page_), background);
    }
}

// Turns the text about its top left corner (x, y), the angle in radians. It walks the target
// pixels and looks each one up in the unturned text, which leaves no holes as turning the glyph
// pixels forward would. No background is painted.
void Surface::draw_text_turned(int32_t x, int32_t y, std::string_view dos, double angle) {
    if (!std::isfinite(angle)) return;
    if (angle == 0.0) return draw_text(x, y, dos);
    const Font& f = font();
    const int64_t w = f.cell_width(), h = f.cell_height();
    const int64_t len = static_cast<int64_t>(dos.size());
    if (len == 0) return;
    // y runs downwards: counter-clockwise on the screen turns (1, 0) to
    // (cos, -sin).
    const double c = std::cos(angle), s = std::sin(angle);
    const double tw = static_cast<double>(len * w), th = static_cast<double>(h);
    const std::array<std::pair<double, double>, 4> corner{
        {{0.0, 0.0}, {tw, 0.0}, {0.0, th}, {tw, th}}};
    // Starting from 0 is right because the turning point itself is a corner. At pi/2 the text runs
    // up the screen, from y - tw to y, and reaches th to the right.
    double minx = 0, maxx = 0, miny = 0, maxy = 0;
    for (const auto& [u, v] : corner) {
        const double dx = u * c + v * s, dy = -u * s + v * c;
        minx = std::min(minx, dx), maxx = std::max(maxx, dx);
        miny = std::min(miny, dy), maxy = std::max(maxy, dy);
    }
    // Only the part that lies on the surface is looked at.
    const int64_t x0 = std::max<int64_t>(0, static_cast<int64_t>(std::floor(x + minx)));
    const int64_t x1 = std::min<int64_t>(int64_t{width_} - 1, static_cast<int64_t>(std::ceil(x + maxx)));
    const int64_t y0 = std::max<int64_t>(0, static_cast<int64_t>(std::floor(y + miny)));
    const int64_t y1 = std::min<int64_t>(int64_t{height_} - 1, static_cast<int64_t>(std::ceil(y + maxy)));
    // Looked up once per character instead of once per pixel; the pointers are used after later
    // glyph calls, so the masks must stay where they are.
    std::vector<const GlyphMask*> glyphs(static_cast<std::size_t>(len));
    for (int64_t i = 0; i < len; ++i)
        glyphs[static_cast<std::size_t>(i)] =
            &f.glyph(f.codepoint_for(static_cast<unsigned char>(dos[static_cast<std::size_t>(i)]), code_page_));
    for (int64_t py = y0; py <= y1; ++py)
        for (int64_t px = x0; px <= x1; ++px) {
            // The pixel's centre turned back into the text.
            const double dx = static_cast<double>(px - x) + 0.5, dy = static_cast<double>(py - y) + 0.5;
            const double u = dx * c - dy * s, v = dx * s + dy * c;
            // The upper limits are excluded, which keeps gx / w below the number of characters and
            // gy below the cell height.
            if (u < 0.0 || v < 0.0 || u >= tw || v >= th) continue;
            const int64_t gx = static_cast<int64_t>(u), gy = static_cast<int64_t>(v);
            // gx / w picks the character and gx % w the column in it: with cells 8 wide, gx = 19
            // is column 3 of character 2.
            const GlyphMask& m = *glyphs[static_cast<std::size_t>(gx / w)];
            if (m[static_cast<std::size_t>(gy * w + gx % w)]) plot(px, py);
        }
}

void Surface::draw_chars(int32_t x, int32_t y, std::u32string_view chars,
                         std::optional<Rgb> background) {
    // The same layout as draw_text, but the characters are already code points, so the code page
    // plays no part.
    const int64_t w = font().cell_width();
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const int64_t cx = int64_t{x} + static_cast<int64_t>(i) * w;
        if (cx >= width_) break;
        draw_cell(cx, y, chars[i], background);
    }
}
