/*
 * Builds a load-transfer object in memory, fills it with support reactions and serializes it to a
 * file. One constant table drives both the reading and the filling, so a value and its slot stay
 * paired by their index. Both entry points run through build, which stops at the first library
 * call that returns non-zero; the object is then freed in one place, whatever the outcome.
 */
#include "programs/staybar1/sbtrans.h"

#include <array>
#include <optional>
#include <string>

#include "framework/files/pathtab.h"
#include "framework/files/units.h"
#include "framework/loadtransfer/lwerr.h"
#include "framework/project/plan.h"
#include "incl/arbcom.h"
#include "incl/compos.h"
#include "platform/trandat/trandat.h"
#include "programs/staybar1/arb_io.h"

namespace {

constexpr int32_t kKind = 2;

struct Reaction {
    int32_t load_case;
    int32_t index;
    const char* name;
    const char* key;
};
// Load case and index count from 0: {1, 1, "Vw", "Vw2"} is the second reaction of the second load
// case, read from the key "Vw2".
constexpr std::array<Reaction, 3> kReactions{{{0, 0, "V", "V1"}, {1, 0, "V", "V2"}, {1, 1, "Vw", "Vw2"}}};

// The reactions of "ARB3."; one that is missing or unreadable has none.
std::array<std::optional<double>, 3> read_reactions() {
    std::array<std::optional<double>, 3> out{};
    int32_t flag = -1;
    Arb3_io(flag);
    if (flag != 0) return out;
    RecordFile* file = find_unit(ARBCOM::kUnit3);
    if (file == nullptr || file->rewind() != iostat::ok) {
        Arb3clo(flag);
        return out;
    }
    // The line counter is set to 1 together with the rewind, so that it agrees with the file
    // before the first keyed read.
    arbcom.line3 = 1;
    for (std::size_t i = 0; i < kReactions.size(); ++i) {
        int32_t st = 0;
        const std::string key = kReactions[i].key;
        const float v = Arb3rea(static_cast<int32_t>(key.size()), key, st);
        if (st == 0) out[i] = static_cast<double>(v);
    }
    Arb3clo(flag);
    return out;
}

std::string target_path(int32_t flag) {
    if (flag == 0) return "Arb17";
    int32_t length = 0;
    Text<80> folder;
    Pfadl(2, length, folder);
    Text<14> name;
    // A negative length counts as an empty folder, since a cast to size_t would turn it into a
    // huge one.
    Posnsr(compos.number, 17, name);
    return std::string(folder.view().substr(0, static_cast<std::size_t>(std::max(0, length)))) + name.trimmed();
}

// Shows the failed step and hands its number back.
int32_t fail(int32_t step, int16_t status) {
    const std::string text = "Error \"" + std::to_string(step) + "\"";
    Lwerr(text, static_cast<int32_t>(text.size()), status);
    return step;
}

int32_t build(LoadData& h, int32_t flag, bool values) {
    if (const int16_t st = LoadAllocData(flag, 1, 2, h); st != 0) return fail(1, st);
    // Load case 0 gets one reaction and load case 1 gets two (lc + 1), as many as kReactions lists
    // for them.
    for (int32_t lc = 0; lc < 2; ++lc) {
        if (const int16_t st = LoadAllocReaction(0, lc, lc + 1, h); st != 0) return fail(2, st);
    }
    if (const int16_t st = LoadSetSupportName(0, "Auflagerkraft", h); st != 0) return fail(3, st);
    std::array<std::optional<double>, 3> v{};
    if (flag != 0 && values) v = read_reactions();
    for (std::size_t i = 0; i < kReactions.size(); ++i) {
        const Reaction& r = kReactions[i];
        if (const int16_t st = LoadSetReactionName(0, r.load_case, r.index, kKind, r.name, h); st != 0) {
            return fail(4, st);
        }
        // Only a value that was read is set; the reaction's name is written either way, so the
        // structure stays complete.
        if (flag != 0 && v[i]) {
            if (const int16_t st = LoadSetReactionValue(0, r.load_case, r.index, *v[i], h); st != 0) {
                return fail(5, st);
            }
        }
    }
    if (const int16_t st = LoadSetLoadName(0, "1 - I.Ordnung", h); st != 0) return fail(6, st);
    if (const int16_t st = LoadSetLoadName(1, "2 - II.Ordnung", h); st != 0) return fail(6, st);
    if (const int16_t st = LoadSerializeData(0, target_path(flag), h); st != 0) return fail(7, st);
    return 0;
}

}  // namespace

int32_t sbtrans_export(int32_t flag, bool values) {
    LoadData h;
    const int32_t status = build(h, flag, values);
    LoadFreeData(h);
    return status;
}

int32_t Sbtrans(const int32_t& flag) { return sbtrans_export(flag, true); }
