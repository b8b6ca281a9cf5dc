// Field-input area: the open field as the edit loop sets it up at the start
// of every edit and as the key, list and drawing routines and the event
// reader read it while the field is open.
//
// The single instance is defined in incl/areas.cpp.
#pragma once

#include <cstdint>

struct MSKCOM {
    float highlighted_value = 0.0f;  // value of the list entry shown as selected
    int32_t first_column = 0;        // first screen column of the open field
    int32_t last_column = 0;         // first column + length - 1
    int32_t cursor_position = 0;     // 1 = first character
    int32_t row = 0;                 // screen row of the open field
    int32_t key = 0;                 // character code of the last key (0: none)
    int32_t end_code = -1;           // -1 no end yet, -2 help shown, 0..999 end codes, 1000 a character
    int32_t first_key_mode = 0;      // 1 next character replaces the content, 2 written at the cursor
    int32_t text_field = 0;          // 1 while a text field is edited, 0 a number field
    int32_t integer_field = 0;       // 1 when the number field has an "I" format

    void reset() { *this = MSKCOM{}; }
};

extern MSKCOM mskcom;
