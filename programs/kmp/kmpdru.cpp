#include "programs/kmp/kmpdru.h"

#include "programs/kmp/kmprout.h"
#include "programs/thermal_screen/klnpom.h"

void Kmpdru(int32_t, int32_t, int32_t, const Text<5>&) {
    if (kmp_table().n == 0) Kpmeld(kKmpEmpty);
}
