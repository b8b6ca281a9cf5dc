/*
 * Empty bodies that leave every argument as it is; Kln1z alone returns something, always 1.
 */
#include "programs/kalon1/kln1_pending.h"

void Kln1w(int32_t&) {}
void Kln1f(const int32_t&) {}
int32_t Kln1z(const int32_t&) { return 1; }
void Kdopen(const int32_t&, const int32_t&, int32_t&) {}
void Kdwahl(const int32_t&, const int32_t&, const int32_t&, const int32_t&) {}
void Kln1d(const int32_t&) {}
