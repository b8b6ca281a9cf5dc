// Plot state of the plot interface (framework/plot/mplot.h): which back end
// the drawing goes to, the plot area, the world window and its viewport,
// the rotation, the character size, and for the screen the configured pixel
// window and the colour. Thirty-two fields of 32 bits each, in this order;
// program units that read the plot state (the bracing drawings, the Glaser
// diagram) read them here.
//
// reset() gives the state before the first drawing of a run: every field
// 0, so the first Mpen (1) and Mltype (1) of a drawing write their records.
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

struct METCOM {
    int32_t unit = 0;            //  1 unit of the metafile (a screen drawing opens nothing on it)
    int32_t pen = 0;             //  2 last pen selected with Mpen
    int32_t line_type = 0;       //  3 last line type selected with Mltype
    float xmin = 0.0F;           //  4-7 plot area in plot units
    float xmax = 0.0F;
    float ymin = 0.0F;
    float ymax = 0.0F;
    float margin_left = 0.0F;    //  8-11 the margins in plot units
    float margin_right = 0.0F;
    float margin_bottom = 0.0F;
    float margin_top = 0.0F;
    float world_x1 = 0.0F;       // 12-15 world window of Mwscal
    float world_x2 = 0.0F;
    float world_y1 = 0.0F;
    float world_y2 = 0.0F;
    float scale_x = 0.0F;        // 16-17 plot units per world unit
    float scale_y = 0.0F;
    float view_x1 = 0.0F;        // 18-21 viewport the world window fills
    float view_x2 = 0.0F;
    float view_y1 = 0.0F;
    float view_y2 = 0.0F;
    float rotation = 0.0F;       // 22 radians, counter-clockwise
    float char_width = 0.0F;     // 23 last width given to Mcsize
    float char_height = 0.0F;    // 24 last height given to Mcsize
    float char_scale = 0.0F;     // 25 factor of character sizes (Mcmasz)
    int32_t screen = 0;          // 26 1 screen back end, 0 metafile
    int32_t screen_left = 0;     // 27-30 screen-configuration values 2 to 5
    int32_t screen_value3 = 0;
    int32_t screen_right = 0;
    int32_t screen_value5 = 0;
    int32_t colour = 0;          // 31 screen colour number (Msetco)
    float screen_scale = 0.0F;   // 32 1 / screen-configuration value 66

    void reset() { *this = METCOM{}; }
};
static_assert(sizeof(METCOM) == 32 * 4, "metcom holds 32 words");
static_assert(offsetof(METCOM, rotation) == 21 * 4 && offsetof(METCOM, screen_scale) == 31 * 4);

extern METCOM metcom;
