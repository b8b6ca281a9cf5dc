// Arbitrary bytes as a layer's material code (the first 27 bytes) and the
// material catalogue KALOCH.$$$ (the rest), through the reader and the walk
// of the material choice: the start of a choice for the code, every path of
// the tree (the first few thousand), a choice at each level of a path, the
// lists on it and the diffusion values of the code. Every answer is 0 or
// -113, every path the walk gives and every start is a path of the tree,
// and nothing may crash, hang or read outside a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "programs/kalon1/kaloch.h"

namespace {

void expect(bool ok) {
    if (!ok) std::abort();
}

void expect_status(int32_t st) { expect(st == 0 || st == kKalochBroken); }

// A choice at each level of the path, the lists on the way down.
void choose_around(const Kaloch& cat, const KalochPath& p) {
    const int32_t lines[4] = {p.g, p.e2, p.e3, p.m};
    for (int32_t level = 1; level <= 4; ++level) {
        for (const int32_t delta : {0, 1, -1}) {
            KalochPath q = p;
            const int32_t st = cat.descend(level, lines[level - 1] + delta, q);
            expect_status(st);
            expect(st == 0 ? cat.check(q) == 0 : q == p);
        }
    }
    KalochEntry e;
    std::vector<KalochItem> items;
    for (const int32_t line : {p.g, p.e2, p.e3}) {
        if (line == 0 || cat.entry(line, e) != 0) continue;
        for (const KalochKind parent : {KalochKind::groups, KalochKind::level2, KalochKind::level3}) {
            KalochKind kind = KalochKind::materials;
            if (cat.children_kind(e, parent, kind) != 0) continue;
            if (cat.list(e.first, e.count, kind, items) != 0) continue;
            for (const KalochItem& it : items) (void)kaloch_material_shown(it.text, "Rohdichte: ", "Leitfaehigkeit:");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const Text<27> code(in.substr(0, 27));
    Kaloch cat;
    const int32_t opened = Kaloch::from_bytes(size > 27 ? in.substr(27) : std::string_view(), cat);
    expect(opened == 0 || opened == kKalochMissing);
    if (opened != 0) return 0;

    int32_t count = 0;
    int32_t first = 0;
    expect_status(cat.groups(count, first));
    KalochPath start;
    const int32_t st = kaloch_start(cat, code, start);
    expect_status(st);
    if (st == 0) {
        expect(cat.check(start) == 0);
        choose_around(cat, start);
    }
    float mu1 = 1.0f;
    float mu2 = 2.0f;
    KalochMaterial m;
    const KalochPath own = kaloch_code_path(code);
    const bool taken = kaloch_refresh_mu(cat, code, cat.material(own.m, m) == 0 ? m.lambda : 0.5f, mu1, mu2);
    expect(taken || (mu1 == 1.0f && mu2 == 2.0f));

    int32_t visits = 0;
    expect_status(cat.walk([&](const KalochPath& p) {
        expect(cat.check(p) == 0);
        if (visits < 50) choose_around(cat, p);
        return ++visits < 3000;
    }));
    return 0;
}
