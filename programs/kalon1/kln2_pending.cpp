/*
 * Bodies without effect: no screen opens, and repair_surface_runs reports nothing broken.
 */
#include "programs/kalon1/kln2_pending.h"

void Kln2f(int32_t& i) { (void)i; }
bool repair_surface_runs(KALO& k) {
    (void)k;
    return false;
}
void Kln2s(int32_t& code) { (void)code; }
