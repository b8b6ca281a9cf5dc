// Window and current point of the screen plot back end
// (framework/plot/oplot.h): the current point and the window in plot units,
// pixels per plot unit, the pixel window Oinioli was given and its aspect.
//
// The single instance is defined in incl/areas.cpp.
#pragma once

struct OLICOM {
    float x = 0.0F;              // current point
    float y = 0.0F;
    float win_x1 = 0.0F;         // window after the aspect fit of Oscale
    float win_x2 = 0.0F;
    float win_y1 = 0.0F;
    float win_y2 = 0.0F;
    float scale = 0.0F;          // pixels per plot unit
    float pix_left = 0.0F;       // pixel window
    float pix_right = 0.0F;
    float pix_top = 0.0F;
    float pix_bottom = 0.0F;
    float aspect = 0.0F;         // (bottom - top) / (right - left)

    void reset() { *this = OLICOM{}; }
};

extern OLICOM olicom;
