// The plot interface: the one set of drawing routines through which every
// program draws vector pictures. Metini starts a drawing and chooses its
// back end for the whole drawing: a text metafile (below), which the
// picture viewers (framework/plot/picture.h, helpdlg.h) and the outside
// print program read, or the screen, where every routine hands its work to
// the screen plot back end (framework/plot/oplot.h). The state lives in
// metcom (incl/metcom.h); one drawing is open at a time.
//
// Coordinates are plot coordinates, in a plot area of 240 by 180 plot
// units less the margins of Metini, or world coordinates that Mwscal maps
// into a part of it. The current rotation angle turns every point given in
// plot coordinates about the origin before it is written or drawn.
//
// The text metafile: a formatted sequential file (CR LF lines, DOS code
// page), "ANFANG METAFILE", the value line "0 0", then records back to
// back: an opcode line ("(I2)"; 67 and 140 in "(I4)") and the lines of the
// opcode:
//   1  page size     value line: plot-area width / 2.54, height / 2.54
//   2  window        value line: xmin, xmax, ymin, ymax
//   4  move to       value line: x, y          6  draw to        x, y
//   5  relative draw value line: dx, dy        7  relative move  dx, dy
//   8  text          the count line ("(I2)", three digits from 100 on),
//                    then the text line, the characters as they are (a CR
//                    or LF in the text is written as a blank)
//   9  character size  value line: width, height (times the character
//                    scale), text angle in radians
//   13 pen, 14 line type, 91 character size mode: one line "(I2)"
//   15 arc           value line of 8: step in degrees, centre x, y, radius
//                    x, y, start and sweep in radians, rotation in degrees
//   67 end of drawing  no further line
//   140 colour       one line "(I4)"
// All coordinates are plot coordinates after the rotation. The readers'
// view of the format (opcodes 0, 3, 10 to 12 and 100 as well) is in
// framework/plot/metread.h.
//
// A value line (Mcreal) holds 1 to 10 numbers separated by one blank: each
// number formatted "(G15.7)", its leading blanks removed, 0.0 written "0",
// a number in exponent form kept, any other losing its trailing zeros
// ("1.", "2.5", "-.75", ".1234568E+09"). A value that is not finite is
// written as 0 (NaN) or as the largest single-precision value of its sign,
// so that no line holds "NaN" or "Infinity".
//
// Screen drawings open no file: the screen routines write no record, and a
// screen drawing takes no unit from its caller (Metend closes only the
// metafile of a metafile drawing). The screen configuration is read for
// the screen on unit plot_bconf_unit, so a caller's listing on the unit it
// names stays open.
//
// Failures: the screen configuration is read and written through Lbconf
// and Sbconf, and the metafile opened through Openan: a file that cannot be
// opened, or a record that cannot be written, is reported with its path and
// status and ends the program (framework/files/openan.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "incl/metcom.h"

// The plot area before the margins, in plot units.
inline constexpr float kPlotWidth = 240.0F;
inline constexpr float kPlotHeight = 180.0F;
// The character scale of the screen.
inline constexpr float kScreenCharScale = 2.6F;
// The unit on which a screen drawing reads the screen configuration.
inline constexpr int32_t plot_bconf_unit = 96;

// Starts a drawing: name length 0 chooses the screen, else the metafile of
// that name (the first name_length characters, at most 80). The four
// margins are counted in cells of the page grid (configuration values 11
// columns and 10 rows); negative margins widen the area. After Metini the
// rotation is 0, the world window is the identity (Mwtran returns its
// point), pen 1, line type 1, character size 1 by 1.
void Metini(const int32_t& unit, std::string_view name, const int32_t& name_length, const float& left,
            const float& right, const float& bottom, const float& top);
// Ends the drawing: closes the metafile.
void Metend();

// The world window (x1, x2, y1, y2) and the viewport it fills, clamped into
// the plot area; independent = 0 gives both axes the smaller scale.
void Mwscal(const float& wx1, const float& wx2, const float& wy1, const float& wy2, const float& vx1,
            const float& vx2, const float& vy1, const float& vy2, const int32_t& independent);
// World to plot coordinates, turned by minus the rotation so that Mmove and
// Mplot land on the mapped point. A world window of zero width or height
// maps every point of that axis to the viewport's centre.
void Mwtran(const float& wx, const float& wy, float& px, float& py);
// Turns (x, y) by minus the angle.
void Mtrwin(const float& x, const float& y, float& xo, float& yo, const float& angle);

void Mmove(const float& x, const float& y);
void Mplot(const float& x, const float& y);
void Mimove(const float& dx, const float& dy);
void Miplot(const float& dx, const float& dy);
// Move to point 1, draw to points 2 to n (n cut to the arrays).
void Mline(std::span<const float> x, std::span<const float> y, const int32_t& n);
void Mwline(const int32_t& pen, const int32_t& line_type, const float& x1, const float& y1, const float& x2,
            const float& y2);
// Rectangle with its corner at (x, y), its sides turned by the angle.
void Mbox(const float& x, const float& y, const float& width, const float& height, const float& angle);
void Mwbox(const int32_t& pen, const int32_t& line_type, const float& x, const float& y, const float& width,
           const float& height, const float& angle);
// Elliptic arc: step in degrees (one chord), centre, radii, start and sweep
// in radians, rotation of the ellipse in radians. On the screen the start
// point and the chords are turned by the sum of the arc's rotation and the
// current rotation.
void Mcirc(const float& step, const float& cx, const float& cy, const float& rx, const float& ry,
           const float& start, const float& sweep, const float& rotation);

void Mpen(const int32_t& n);
void Mltype(const int32_t& n);
// Screen colour number (nothing goes to a metafile).
void Msetco(const int32_t& n);
// The colour record 140 (on the screen nothing).
void Msetfa(const int32_t& n);
// The end-of-drawing record 67 (on the screen nothing).
void Msetfe();
void Mcsize(const float& width, const float& height, const float& angle);
void Mcmasz(const int32_t& mode);
void Mscale(const float& xmin, const float& xmax, const float& ymin, const float& ymax);

// Text of n characters at the current point, or with a format (format
// length above 0) the value written by it (rounded first when the format
// has an "I"). n of 0 or less draws nothing; n beyond the text is cut to
// the text's length. A blank text without a format writes nothing to a
// metafile.
void Mcplot(std::string_view text, const int32_t& n, const float& value, std::string_view format,
            const int32_t& format_length);

// Dimension line of n segments (n cut to the array) from (x, y) at the
// angle; texts of factor x length by the kind of number (1, 2, 3, other)
// when show_values is not 0; an offset not 0 adds the overall dimension
// and the extension lines for n above 1. A total of 0 or less draws
// nothing. Leaves pen 1, line type 1 and the character size (1, 1, angle).
void Mmasli(std::span<const float> lengths, const int32_t& n, const float& x, const float& y, const float& angle,
            const float& factor, const int32_t& show_values, const int32_t& kind, const float& offset);

// Writes one value line with the first n (1 to 10) of the ten values.
void Mcreal(const int32_t& n, const float& v1, const float& v2, const float& v3, const float& v4, const float& v5,
            const float& v6, const float& v7, const float& v8, const float& v9, const float& v10);

// ---- helpers of our own -------------------------------------------------

// The value line of the values (at most 10), as Mcreal writes it.
std::string mcreal_line(std::span<const float> values);
// The text Mmasli draws for a value in kind: the text and, for kind 1, the
// raised third decimal (blank when there is none).
struct DimensionText {
    std::string text;
    char raised = ' ';
};
DimensionText mmasli_text(float value, int32_t kind);
// Whether the drawing in progress goes to the screen.
inline bool plot_on_screen() { return metcom.screen == 1; }
