// The picture on the mask screen: a metafile (framework/plot/metread.h)
// drawn directly on the program screen into the frame that line 5 of the
// screen configuration "bconf" of the current folder gives, texts in the
// stroke font (framework/plot/strokefont.h). The help routine (Lmhelp) and
// the mask reader's picture block open it.
//
// ShowPicture reads the configuration (ReadBconf), the font
// (ReadStrokeFont) and draws the file (DrawMetafile). Every failure shows
// its message in a box titled "RUZAD" and ends the call with -1; the
// program goes on with the screen as it is:
//   "Initialisierungsfile BCONF kann nicht geoeffnet werden!"
//   "Initialisierungsfile BCONF ist fehlerhaft!"   (lines 2 to 5 unreadable,
//                                                    a grid of 0 rows or columns)
//   "Characterfile kann nicht geoeffnet werden!"
//   "Lesefehler in ZGRA.DAT"                       (a broken font)
//   "Fehler beim Oeffnen von Metafile!"            (the metafile cannot be read,
//                                                    or its name is refused)
// A name that leaves the data folder (rdmsk_picture_name_ok) is refused.
//
// The mapping: record 1 takes the reduction R = ScaleStep(min(FW / PW,
// FH / PH)) (never below a minimum reduction of record 100), record 2 the
// scales and offsets that centre the picture in the frame; y is mirrored
// when configuration value 5 is below value 3. Pens draw 1 + width /
// pixel-width parallel lines (the copies of a flat line limited by the two
// words of line 14). After an arc the current point is the arc's end in
// pixels. Unreadable records are passed over; a record 10 or the file's
// end ends the drawing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// 0 drawn, -1 a failure (its message shown).
int32_t ShowPicture(std::string_view name);
// The three steps: 0 done, -1 a failure (its message shown).
int32_t ReadBconf();
int32_t ReadStrokeFont();
int32_t DrawMetafile();

// A clipped line in pixels (before the mirror) with the current pen lines.
void PicLine(const float& x1, const float& y1, const float& x2, const float& y2);
// The arc of a record 15: step, centre x, y, radius x, y, start, sweep
// (radians), rotation (degrees).
void PicArc(const std::array<float, 8>& v);
// The text with the stroke font at the current point.
void PicText(std::string_view text);
// Clips a pixel line to the frame; 1 something to draw, 0 nothing.
int32_t PicClip(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);
// 0.05 x trunc(1 / (0.05 r) + 1); r of 0 or less, or not finite, gives 1.
float ScaleStep(const float& r);
// x + 0.5 truncated, cut to the int32 range (not finite: 0).
int32_t RoundHalf(const float& x);
// The text centred in an 80-character line in a message box "RUZAD".
void PicMessage(std::string_view text);
// Frees the resource library (nothing to free here).
void FreeResLib();

// ---- helpers of our own -------------------------------------------------

// The state of the picture viewer between calls and after the last one
// (tests read it).
struct PictureState {
    // From the configuration.
    float screen_width = 0.0F;      // line 2, centimetres
    float screen_height = 0.0F;
    int32_t value1 = 0;             // line 1
    std::array<int32_t, 4> window{};  // line 3: values 2 to 5
    float factor = 0.0F;            // line 4
    std::array<int32_t, 6> frame{};   // line 5: first column, bottom row, last column, top row, rows, columns
    std::array<int32_t, 6> line14{};
    // The frame in pixels and in centimetres.
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    float frame_width = 0.0F, frame_height = 0.0F;
    // From the records.
    float reduction = 1.0F;
    float page_width = 0.0F, page_height = 0.0F;
    float sx = 1.0F, sy = 1.0F;
    float offset_x = 0.0F, offset_y = 0.0F;
    float shift_x = 0.0F, shift_y = 0.0F;
    float x = 0.0F, y = 0.0F;       // current point, pixels
    float char_width = 0.0F, char_height = 0.0F, char_angle = 0.0F;
    int32_t text_mode = 1;
    float min_reduction = 0.0F;     // 0: none given
    bool has_min_reduction = false;
    int32_t pen_lines = 1;
    int32_t colour = 0;
    bool flip = false;
};
const PictureState& picture_state();
// Forgets the state (the minimum reduction included).
void picture_reset();
