#include "programs/kmp/kmpera.h"

#include "programs/kmp/kmpbox.h"
#include "programs/kmp/kmprout.h"
#include "programs/thermal/kdbase.h"
#include "programs/thermal_screen/klnpom.h"

namespace {

// Deletes entry k of the table from the pair; false when the erase must
// stop.
bool erase(int32_t kind, std::size_t k) {
    KmpTable& t = kmp_table();
    int32_t found = 0;
    const int32_t st = delete_named(kmp_pair_folder(kmp_drive()), static_cast<ComponentKind>(kind), t.names[k], found);
    if (st != 0) {
        Kpmeld(st);
        return false;
    }
    if (found == 1) t.marks[k] = -1;
    return true;
}

}  // namespace

void Kmpera(const Text<9>& index_name, const Text<9>&) {
    KmpTable& t = kmp_table();
    int32_t count = 0;
    std::size_t first = 0;
    for (int32_t k = t.n - 1; k >= 0; --k) {
        if (t.marks[static_cast<std::size_t>(k)] != 1) continue;
        ++count;
        first = static_cast<std::size_t>(k);
    }
    if (count == 0) {
        Kpmeld(kKmpNothingMarked);
        return;
    }
    const int32_t kind = kmp_kind_of_name(index_name.view());
    int32_t answer = 0;
    Kmpbox(t.names[first], answer, count);
    if (answer == 1 && kind != 0) {
        if (count == 1) {
            erase(kind, first);
        } else {
            bool all = false;
            for (int32_t k = 0; k < t.n; ++k) {
                const auto e = static_cast<std::size_t>(k);
                if (t.marks[e] != 1) continue;
                if (!all) {
                    int32_t one = 0;
                    Kmpbox2(t.names[e], one);
                    if (one != 1 && one != 2) break;
                    all = one == 2;
                }
                if (!erase(kind, e)) break;
            }
        }
    }
    Kmpkomp();
    Sarewin(2, 2, 0, 0);
}
