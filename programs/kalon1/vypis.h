// Two small helpers of the screens with buttons: the pending screen
// request of a field sequence, and integer equality as a flag (the
// emphasis of the button of the current choice).
#pragma once

#include <cstdint>

// A pending request 1, 2 or 3 is handed out once: the request becomes 0,
// the field flag 2 (the edit pass) and the request is returned. Any other
// request returns 0 and changes nothing.
inline int32_t Vypis(int32_t& request, int32_t& field_flag) {
    if (request < 1 || request > 3) return 0;
    const int32_t r = request;
    request = 0;
    field_flag = 2;
    return r;
}

// 1 when the two integers are equal, else 0.
inline int32_t Irr(const int32_t& a, const int32_t& b) { return a == b ? 1 : 0; }
