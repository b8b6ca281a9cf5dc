#include "programs/kmp/kmpsav.h"

#include "programs/kmp/kmprout.h"
#include "programs/thermal_screen/klnpom.h"

void Kmpsav(const Text<9>&, const Text<9>&) {
    const KmpTable& t = kmp_table();
    int32_t count = 0;
    for (int32_t k = 0; k < t.n; ++k) count += t.marks[static_cast<std::size_t>(k)] == 1 ? 1 : 0;
    if (count == 0) Kpmeld(kKmpNothingMarked);
}
