// Temporary: the drawings of the bracing listing draw nothing until their
// own unit replaces this one.
#include "programs/staybar1/drawings.h"

void Profil(const int32_t&, const Text<80>&, const int32_t&, int32_t& status, const SectionRecord&) { status = 0; }
void Staybar(const int32_t&, const Text<80>&, const int32_t&, int32_t& status, const BracingRecord&) { status = 0; }
