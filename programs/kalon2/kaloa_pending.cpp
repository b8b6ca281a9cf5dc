// A stand-in for the result listing until the listing unit itself is built:
// it writes nothing and reports success. The result listing replaces this
// file.
#include "programs/kalon2/kaloa.h"

void Kaloa(const int32_t& /*listing_unit*/, int32_t& status, const int32_t& /*form_unit*/) { status = 0; }
