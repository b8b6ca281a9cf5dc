// Temporary: the project test of bound positions does nothing until its
// own unit replaces this one.
#include "programs/staybar1/projtest.h"

void Projtest(Text<30>&, const int32_t&) {}
