// The screen plot back end: when a drawing goes to the screen (Metini with
// an empty name), the plot routines hand every move, line, arc and text to
// these routines. They keep the current point in plot units (olicom), map
// plot units to pixels of a window with one scale for both axes, clip every
// line against the pixel window, draw lines with the pen's thickness and
// the line type's dash pattern through Lmline (framework/screen/lmscreen.h),
// and draw texts with the stroke font of "ZGRA.DAT" (ogracom,
// framework/plot/strokefont.h). The screen scale, the configured values 3
// and 5, the pen, line type and colour come from metcom.
//
// Program code does not call these routines; the plot interface
// (framework/plot/mplot.h) does.
//
// Pixels: a point (x, y) in plot units lies at (left + (x - x1) s,
// top + (y - y1) s) of the pixel window; Mdrwvec then stretches x by the
// screen scale and mirrors y when value 5 is below value 3 (y := value 3 -
// y), so the plot's y runs upwards on the screen.
//
// Pens: 1 and 2 draw one pixel line, 3 and 4 a second one pixel to the
// negative side, 5 and above a third one pixel to the positive side (the
// offset in y for a flat line, in x for a steep one). Line types: 2 dotted
// 0xCCCC, 3 long dashes 0xFFF0, 4 dashes 0xFF00, 5 dash-dot 0xC7F8, any
// other solid.
//
// The font is read at every Oinioli without a unit (no caller's file is
// closed). A missing or broken font is reported once in a run (a message
// box naming the file and the fault); lines are drawn, texts are not.
//
// Bad numbers: every coordinate is taken as it comes, but a point that is
// not finite makes its line or text invisible, clipping works in double
// precision, and a pixel coordinate is cut to the range the surface takes
// before it becomes an integer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "incl/chvcom.h"
#include "incl/ogracom.h"
#include "incl/olicom.h"

// Clears the current point, window and scale, stores the pixel window and
// its aspect and loads the stroke font. The two last integers are not read.
void Oinioli(const int32_t& left, const int32_t& right, const int32_t& top, const int32_t& bottom,
             const int32_t& spare1, const int32_t& spare2);
// The window in plot units, fitted to the pixel aspect about its centre;
// a width or height below 1e-6 is ignored.
void Oscale(const float& x1, const float& x2, const float& y1, const float& y2);

void Omove(const float& x, const float& y);
void Oimove(const float& dx, const float& dy);
// Clipped line from the current point; the current point becomes (x, y).
void Oplot(const float& x, const float& y);
void Oiplot(const float& dx, const float& dy);

// Elliptic arc (step in degrees, start, sweep and rotation in radians)
// from the current point, when the ellipse can reach the window: flag 1
// drawn, 0 skipped.
void Okreis(const float& step, const float& cx, const float& cy, const float& rx, const float& ry,
            const float& start, const float& sweep, const float& rotation, int32_t& flag);
// The chords of the arc from the current point: round(sweep / step) of
// them (at least 1; none when sweep and step have opposite signs). A step
// of 0 counts as 10 degrees; at most kMaxChords chords are drawn.
void Ocircl(const float& step, const float& cx, const float& cy, const float& rx, const float& ry,
            const float& start, const float& sweep, const float& rotation);
inline constexpr int32_t kMaxChords = 3600;

void Ocsize(const float& width, const float& height, const float& angle);
// n characters of the text at the current point with the stroke font (the
// current point does not move). Code 8 goes back over the last character,
// code 0 draws as a blank. n is cut to the text.
void Ocplot(const int32_t& n, std::string_view text);

// One pixel line with the pen's thickness and the dash pattern.
void Mdrwvec(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2);
// Clips the line to the pixel window: result 1 something visible (the
// coordinates cut to it), -1 nothing.
void Ochkvec(float& x1, float& y1, float& x2, float& y2, int32_t& result);
// Intersections of the line through (ax, ay), (bx, by) with the ellipse
// (centre, radii, rotation in radians): flag 0 found (two points, equal
// for a tangent), 1 none.
void Ozschn2(const float& ax, const float& ay, const float& bx, const float& by, const float& cx, const float& cy,
             const float& rx, const float& ry, const float& rotation, float& px1, float& py1, float& px2,
             float& py2, int32_t& flag);
// Real roots of a x^2 + b x + c = 0 in double precision, tolerance 0.01:
// flag 0 roots in r1 and r2 (equal for a double root or a linear
// equation), 1 none.
void Ozquad(const double& a, const double& b, const double& c, double& r1, double& r2, int32_t& flag);
// Sorts the first n points by x (a pair moves whole) and returns points
// n/2 and n/2 + 1 (from 1) of the sorted order; n is cut to the arrays, and
// below 2 nothing is returned.
void Osorpoi(const int32_t& n, std::span<float> x, std::span<float> y, float& x1, float& y1, float& x2, float& y2);

// ---- helpers of our own -------------------------------------------------

// The pixel (before the screen scale and the mirror of Mdrwvec) of a point
// in plot units.
void oplot_to_pixel(float x, float y, double& px, double& py);
// The line-style mask of a line type.
int32_t oplot_line_style(int32_t line_type);
