/*
 * Draws two pictures into a plot file: the cross-section of an I-shaped profile with its
 * dimensions, and the bracing system with either its forces or its member numbers. Each drawing
 * starts the plot, sets the scale from world to plot coordinates, draws outlines in world units,
 * adds dimension chains and texts, and closes with Metend. Scale, rotation and character size are
 * held in the shared metcom, so each step works with what the one before left there. Dimension
 * chains go through Mwmasl, which turns world points into plot lengths.
 */
#include "programs/staybar1/drawings.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/files/layout.h"
#include "framework/plot/mplot.h"
#include "framework/plot/plotnum.h"
#include "incl/metcom.h"
#include "programs/staybar1/using.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int32_t kMaxFields = 20;

// The drawing file: the first path_length characters of the path.
void start_plot(const int32_t& unit, const Text<80>& path, const int32_t& path_length) {
    // Keeps the length within the 80 characters the path text holds.
    const int32_t n = std::clamp<int32_t>(path_length, 0, 80);
    Metini(unit, path.view(), n, 1.0F, 1.0F, 1.0F, 1.0F);
}

// The picture filled as the listing fills its pictures.
std::string picture_text(std::string_view picture, float value) {
    Text<80> line(picture);
    // The result is as long as the picture, so a small number keeps its leading blanks and texts
    // of one picture share one length.
    using_(static_cast<int32_t>(picture.size()), line, value);
    return std::string(line.view().substr(0, picture.size()));
}

void text_at(float u, float v, const std::string& text) {
    Mmove(u, v);
    Mcplot(text, static_cast<int32_t>(text.size()), 0.0F, "", 0);
}

// The text at the plot point of the world point (x, y), moved by (du, dv)
// in the frame of the rotation.
void label_at(float x, float y, float du, float dv, float angle, const std::string& text) {
    // The rotation has to be set before Mwtran, so that the point comes back in the turned frame
    // and du runs along the text. It stays set afterwards; each further label sets its own.
    Msetwi(angle);
    float u = 0.0F, v = 0.0F;
    Mwtran(x, y, u, v);
    text_at(u + du, v + dv, text);
}

}  // namespace

// s as the section writes it: "####.#" without a trailing ".0", without
// leading blanks, with a "0" in front of a leading ".".
std::string staybar_thickness_text(float s) {
    // 8 gives "   8.0", then "   8", then "8". A 0.5 that comes out as ".5" becomes "0.5".
    std::string t = picture_text("####.#", s);
    if (t.ends_with(".0")) t.resize(t.size() - 2);
    t.erase(0, std::min(t.find_first_not_of(' '), t.size()));
    return t.starts_with(".") ? "0" + t : t;
}

void Msetwi(const float& angle) {
    metcom.rotation = angle;
    // The size record keeps width and height as they were given.
    Mcsize(metcom.char_width, metcom.char_height, 0.0F);
}

// Points are x, y pairs in any order. The coordinates along the chain are collected without
// repeats, sorted and turned into plot lengths, and Mmasli draws them from one base point.
void Mwmasl(std::span<const float> points, const int32_t& n, const int32_t& direction, const float& offset,
            const float& label_offset, const int32_t& number_form) {
    const int32_t count = std::clamp<int32_t>(n, 0, static_cast<int32_t>(points.size() / 2));
    // With no complete pair, points[0] and points[1] below would be read out of range.
    if (count < 1) return;
    const bool horizontal = direction == 0;
    std::vector<float> values;
    float xmin = points[0], xmax = points[0], ymin = points[1], ymax = points[1];
    for (int32_t k = 0; k < count; ++k) {
        const float x = points[static_cast<std::size_t>(2 * k)];
        const float y = points[static_cast<std::size_t>(2 * k + 1)];
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
        const float c = horizontal ? x : y;
        // Coordinates closer than 0.01 count as one, so a part of thickness 0 leaves no zero
        // length in the chain.
        const bool known = std::any_of(values.begin(), values.end(), [c](float t) { return std::fabs(t - c) < 0.01F; });
        // At most 31 coordinates, which make 30 lengths. Further ones are dropped in the order
        // given, before the sorting; the 21 points of a full bracing system fit.
        if (!known && values.size() < 31) values.push_back(c);
    }
    std::sort(values.begin(), values.end());
    std::vector<float> plot(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
        float u = 0.0F, v = 0.0F;
        if (horizontal) Mwtran(values[k], 0.0F, u, v);
        else Mwtran(0.0F, values[k], u, v);
        plot[k] = horizontal ? u : v;
    }
    std::vector<float> lengths;
    for (std::size_t k = 1; k < plot.size(); ++k) lengths.push_back(plot[k] - plot[k - 1]);
    // All points on one coordinate leave nothing to measure.
    if (lengths.empty()) return;

    float bu = 0.0F, bv = 0.0F;
    // The sign of the offset picks the side: negative starts from the lower left corner of the
    // points, positive from the upper edge or, for a vertical chain, the right edge.
    if (offset < 0.0F) Mwtran(xmin, ymin, bu, bv);
    else if (horizontal) Mwtran(xmin, ymax, bu, bv);
    else Mwtran(xmax, ymin, bu, bv);
    // Only the size of the label offset counts; its sign follows the chain's. An offset of -15
    // with a label offset of 7 gives -7.
    const float signed_label = std::copysign(std::fabs(label_offset), offset);
    float angle = 0.0F, factor = 1.0F, label = signed_label;
    if (horizontal) {
        bv += offset;
        // Turns plot lengths back into world units for the figures: 100 at scale 0.5 is 50 on the
        // plot, and 50 x 2 is written as 100. A scale of 0 would divide by zero, so the factor
        // stays 1.
        factor = metcom.scale_x != 0.0F ? 1.0F / metcom.scale_x : 1.0F;
    } else {
        bu += offset;
        angle = kPi / 2.0F;
        factor = metcom.scale_y != 0.0F ? 1.0F / metcom.scale_y : 1.0F;
        // After the quarter turn the chain's own upward direction points left on the plot, so the
        // sign is swapped to keep the label on the outer side.
        label = -signed_label;
    }
    Mmasli(lengths, static_cast<int32_t>(lengths.size()), bu, bv, angle, factor, 1, number_form, label);
}

void Profil(const int32_t& unit, const Text<80>& path, const int32_t& path_length, int32_t& status,
            const SectionRecord& section) {
    // The values with 1 belong to the upper flange, those with 2 to the lower one; s is the web.
    const float h = section[0], b1 = section[1], t1 = section[2], b2 = section[3], t2 = section[4], s = section[5];
    start_plot(unit, path, path_length);
    status = 0;
    // Both flanges are centred on x = 0, so the wider one sets the width to be scaled.
    const float B = std::max(b1, b2);
    Mwscal(-B / 2.0F, B / 2.0F, 0.0F, h, metcom.xmin + 60.0F, metcom.xmax - 80.0F, metcom.ymin + 26.74F,
           metcom.ymax - 21.5F, 0);
    Mwbox(3, 1, -b2 / 2.0F, 0.0F, b2, t2, 0.0F);
    // The web fills what the flanges leave: h = 300, t1 = 15 and t2 = 20 give 265, from 20 up to
    // 285.
    Mwbox(3, 1, -s / 2.0F, t2, s, h - t1 - t2, 0.0F);
    Mwbox(3, 1, -b1 / 2.0F, h - t1, b1, t1, 0.0F);
    Mwline(1, 5, -b2 / 2.0F, t2 / 2.0F, b2 / 2.0F, t2 / 2.0F);
    Mwline(1, 5, 0.0F, 0.0F, 0.0F, h);
    Mwline(1, 5, -b1 / 2.0F, h - t1 / 2.0F, b1 / 2.0F, h - t1 / 2.0F);

    const std::array<float, 4> top{-b1 / 2.0F, h, b1 / 2.0F, h};
    Mwmasl(top, 2, 0, 15.0F, 0.0F, 2);
    const std::array<float, 4> bottom{-b2 / 2.0F, 0.0F, b2 / 2.0F, 0.0F};
    Mwmasl(bottom, 2, 0, -15.0F, 0.0F, 2);

    // The web thickness: two small circles over the web's edges, a line
    // through them and the value beside it.
    float u1 = 0.0F, v1 = 0.0F, u2 = 0.0F, v2 = 0.0F;
    // Only the positions come from world points; circle size and distances are plot units, so they
    // stay the same at any scale.
    Mwtran(-s / 2.0F, t2, u1, v1);
    Mwtran(s / 2.0F, t2, u2, v2);
    const float v = v1 + 15.0F;
    Mcirc(30.0F, u1, v, 0.4F, 0.4F, 0.0F, 2.0F * kPi, 0.0F);
    Mcirc(30.0F, u2, v, 0.4F, 0.4F, 0.0F, 2.0F * kPi, 0.0F);
    const std::array<float, 2> lx{u1 - 1.5F, u2 + 6.0F};
    const std::array<float, 2> ly{v, v};
    Mline(lx, ly, 2);
    text_at(u2 + 2.0F, v + 2.0F, staybar_thickness_text(s));

    const float lb = -B / 2.0F;
    // Four heights give three lengths: lower flange, web and upper flange.
    const std::array<float, 8> left{lb, 0.0F, lb, t2, lb, h - t1, lb, h};
    Mwmasl(left, 4, 1, -45.0F, -7.0F, 2);

    Mpen(3);
    Mltype(1);
    Mcsize(2.35F, 4.0F, 0.0F);
    Mmove(metcom.xmax - 68.0F, metcom.ymax - 6.0F);
    Mmove(metcom.xmax - 68.0F, metcom.ymin + 2.0F);
    Metend();
}

// True for a diagonal from lower left to upper right. It rises where the value of the field's left
// post is greater than that of its right post. Equal values are settled by position: with 4 fields
// the limit is 2.5, so fields 3 and 4 rise; with 5 it is 3, so fields 4 and 5 do.
bool staybar_diagonal_rises(const BracingRecord& system, int32_t field) {
    const float m = system[0];
    const float d = system[static_cast<std::size_t>(50 + field)] - system[static_cast<std::size_t>(49 + field)];
    if (d > 0.0F) return false;
    if (d < 0.0F) return true;
    return static_cast<float>(field) > m / 2.0F + 0.5F;
}

void Staybar(const int32_t& unit, const Text<80>& path, const int32_t& path_length, int32_t& status,
             const BracingRecord& system) {
    // The record holds 20 fields; any other count draws nothing.
    const float mf = system[0];
    // Written as a negated range so that a NaN is refused as well. The plot has not been started
    // yet, so Metend is not needed.
    if (!(mf >= 1.0F && mf <= static_cast<float>(kMaxFields))) {
        status = 1;
        return;
    }
    const auto m = static_cast<int32_t>(mf);
    const bool forces = system[1] == 2.0F;
    const float h = system[9];
    // The three readers count from 1: a from index 10, Z from 30 and D from 50. D goes up to m +
    // 1, as there is one post more than fields.
    const auto a = [&system](int32_t i) { return system[static_cast<std::size_t>(9 + i)]; };
    const auto Z = [&system](int32_t i) { return system[static_cast<std::size_t>(29 + i)]; };
    const auto D = [&system](int32_t i) { return system[static_cast<std::size_t>(49 + i)]; };
    float L = 0.0F;
    // Cut to a whole number after each field, not once at the end: two fields of 1000.6 give 1000
    // and then 2000.
    for (int32_t i = 1; i <= m; ++i) L = std::trunc(L + a(i));

    start_plot(unit, path, path_length);
    status = 0;
    Mwscal(0.0F, L, 0.0F, h, metcom.xmin + 15.0F, metcom.xmax - 30.0F, metcom.ymin + 50.0F, metcom.ymax - 50.0F, 0);
    Mwbox(3, 1, 0.0F, 0.0F, L, h, 0.0F);
    float x = 0.0F;
    for (int32_t i = 1; i <= m; ++i) {
        // The first and last posts are already drawn as sides of the box.
        if (i > 1) Mwline(3, 1, x, 0.0F, x, h);
        if (forces) {
            if (staybar_diagonal_rises(system, i)) Mwline(3, 1, x, 0.0F, x + a(i), h);
            else Mwline(3, 1, x + a(i), 0.0F, x, h);
        } else {
            Mwline(1, 1, x + a(i), 0.0F, x, h);
            Mwline(1, 1, x, 0.0F, x + a(i), h);
            Mpen(3);
        }
        x += a(i);
    }

    Mpen(3);
    Mltype(1);
    // A triangle under each end with its tip on the corner, 4 plot units high and wide; the first
    // point is repeated to close it.
    for (const float at : {0.0F, L}) {
        float u = 0.0F, v = 0.0F;
        Mwtran(at, 0.0F, u, v);
        const std::array<float, 4> tx{u, u - 2.0F, u + 2.0F, u};
        const std::array<float, 4> ty{v, v - 4.0F, v - 4.0F, v};
        Mline(tx, ty, 4);
    }

    std::vector<float> chain{0.0F, 0.0F};
    x = 0.0F;
    for (int32_t i = 1; i <= m; ++i) {
        // The last point is L itself, because the running sum is not cut and could miss the edge
        // of the box.
        x = i == m ? L : x + a(i);
        chain.push_back(x);
        chain.push_back(0.0F);
    }
    Mwmasl(chain, m + 1, 0, -15.0F, 7.0F, 2);
    const std::array<float, 4> height{L, 0.0F, L, h};
    Mwmasl(height, 2, 1, 15.0F, 0.0F, 2);

    Mcsize(2.35F, 2.0F, 0.0F);
    Mpen(3);
    x = 0.0F;
    for (int32_t i = 1; i <= m; ++i) {
        const float centre = x + a(i) / 2.0F;
        if (forces) {
            label_at(x, h / 2.0F, -6.0F, 1.0F, kPi / 2.0F, picture_text("####.#", D(i)));
            const float slope = std::atan2(h, a(i));
            // Turns the text along the diagonal drawn above: with h equal to a(i) it is 45
            // degrees, negative for a falling one.
            const float angle = staybar_diagonal_rises(system, i) ? slope : -slope;
            label_at(centre, h / 2.0F, -6.0F, 1.0F, angle, picture_text("####.#", Z(i)));
        } else {
            const auto number = static_cast<float>(i);
            label_at(x, h / 2.0F, -4.0F, 1.0F, kPi / 2.0F, picture_text("D##", number));
            label_at(centre, 0.0F, -2.0F, -4.0F, 0.0F, picture_text("##", number));
            label_at(centre, h / 2.0F, 3.0F, -1.0F, 0.0F, picture_text("Z##", number));
        }
        x += a(i);
    }
    // The loop labels the left post of each field, so the last post at L is still to do.
    if (forces) label_at(L, h / 2.0F, -6.0F, 1.0F, kPi / 2.0F, picture_text("####.#", D(m + 1)));
    else label_at(L, h / 2.0F, -4.0F, 1.0F, kPi / 2.0F, picture_text("D##", static_cast<float>(m + 1)));
    Metend();
}
