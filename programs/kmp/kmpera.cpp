/*
 * Turns marks in the shared name table into deletions in the pair on KMP's current drive. Kmpera
 * collects table positions while it asks, and nothing is deleted until the asking has ended; erase
 * then turns the positions into names and passes them on in one call. The mark -1 links the last
 * two steps: erase sets it, and Kmpkomp drops the entries that carry it.
 */
#include "programs/kmp/kmpera.h"

#include <vector>

#include "programs/kmp/kmpbox.h"
#include "programs/kmp/kmprout.h"
#include "programs/thermal/kdbase.h"
#include "programs/thermal_screen/klnpom.h"

namespace {

// Deletes the confirmed entries of the table from the pair in one
// compaction, each looked up by name under the writer's lock; the ones
// found get the mark -1.
void erase(int32_t kind, const std::vector<std::size_t>& confirmed) {
    if (confirmed.empty()) return;
    KmpTable& t = kmp_table();
    std::vector<Text<23>> names;
    for (const std::size_t k : confirmed) names.push_back(t.names[k]);
    std::vector<uint8_t> found;
    const int32_t st = delete_names(kmp_pair_folder(kmp_drive()), static_cast<ComponentKind>(kind), names, found);
    if (st != 0) {
        Kpmeld(st);
        return;
    }
    for (std::size_t i = 0; i < confirmed.size(); ++i) {
        // found runs parallel to confirmed, so found[i] belongs to table position confirmed[i],
        // whatever gaps lie between the marked entries.
        if (found[i] == 1) t.marks[confirmed[i]] = -1;
    }
}

}  // namespace

void Kmpera(const Text<9>& index_name, const Text<9>&) {
    KmpTable& t = kmp_table();
    std::size_t first = 0;
    const int32_t count = t.marked(first);
    if (count == 0) {
        Kpmeld(kKmpNothingMarked);
        return;
    }
    const int32_t kind = kmp_kind_of_name(index_name.view());
    int32_t answer = 0;
    Kmpbox(t.names[first], answer, count);
    std::vector<std::size_t> confirmed;
    if (answer == 1 && kind != 0) {
        if (count == 1) {
            confirmed.push_back(first);
        } else {
            bool all = false;
            for (int32_t k = 0; k < t.n; ++k) {
                const auto e = static_cast<std::size_t>(k);
                if (t.marks[e] != 1) continue;
                if (!all) {
                    int32_t one = 0;
                    Kmpbox2(t.names[e], one);
                    // Any other answer ends the asking but not the deletion: entries confirmed
                    // before it are still erased.
                    if (one != 1 && one != 2) break;
                    all = one == 2;
                }
                confirmed.push_back(e);
            }
        }
    }
    erase(kind, confirmed);
    Kmpkomp();
    Sarewin(2, 2, 0, 0);
}
