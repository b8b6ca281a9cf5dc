#include "programs/kalon1/kln1w_pending.h"

// Stand-ins until the two units are linked: the choice is cancelled, the
// columns and the edit screen change nothing.
void Kln1w1(int32_t&, int32_t&, int32_t& code) { code = 3; }
void Kwpkat(int32_t, int32_t, int32_t, int32_t) {}
void Kln1wr(int32_t&, int32_t&) {}
