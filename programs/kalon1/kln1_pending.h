// The screens the component list opens that are not linked into this
// program yet: the layer editor, the window detail, the cross-section
// sketch and the choice from the component database. Each does nothing
// here; the list reaches them through kln1_screens() (kln1.h).
#pragma once

#include <cstdint>

// The layer editor of component c.
void Kln1w(int32_t& c);
// The window detail of component c.
void Kln1f(const int32_t& c);
// The cross-section sketch of component c; its ending code.
int32_t Kln1z(const int32_t& c);
// Opens (mode 1 storing, 2 or 3 choosing) or closes (status 2) the database
// pair of a kind on units 21 and 22; status 3 when there is nothing to choose.
void Kdopen(const int32_t& kind, const int32_t& mode, int32_t& status);
// The kind buttons of the database choice.
void Kdwahl(const int32_t& x, const int32_t& y, const int32_t& hot, const int32_t& kind);
// The database choice for component c.
void Kln1d(const int32_t& c);
