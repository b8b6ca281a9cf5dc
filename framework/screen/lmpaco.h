// The image saves that draw the clock field again afterwards, so that the
// status line shows the time again when a saved area is put back. The
// images themselves are the screen-image unit's (framework/screen/lmimage.h).
#pragma once

#include <cstdint>

// Mode 0: pacopy(0), then the clock field of the status line is drawn again
// whatever it showed. Other modes: pacopy(1).
void Lmpaco(const int32_t& mode);

// Saves (mode 0) or puts back (other modes) the area of the open choice list:
// the whole window when the list's whole-window switch is on, else
// pd_list_rect. After a save the clock field is drawn again.
void lmpacopd(const int32_t& mode);
