// Arbitrary bytes as the keyword files "ARB1." and "ARB3." (in-memory units
// 1 and 3), looked up with every kind of lookup, typed reader and key, and
// a number picture filled from the same bytes.
//   - Every status is one of 0 to 3, and a number read with status 1 is 0.
//   - Lookups never change a file.
//   - The line counter stays within the file's lines + 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "incl/arbcom.h"
#include "programs/staybar1/arb_io.h"
#include "programs/staybar1/strpos.h"
#include "programs/staybar1/using.h"

namespace {

void attach(int32_t unit, const std::vector<uint8_t>& bytes) {
    std::unique_ptr<RecordFile> f;
    if (RecordFile::open_memory(bytes, Form::Formatted, Access::Sequential, 0, f) != iostat::ok) std::abort();
    if (attach_unit(unit, std::move(f)) != iostat::ok) std::abort();
}

void check(int32_t status) {
    if (status < 0 || status > 3) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    arbcom.reset();
    attach(ARBCOM::kUnit1, bytes);
    attach(ARBCOM::kUnit3, bytes);
    // Keys: fixed ones, and the first bytes of the input up to a "=".
    std::string own(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 12));
    own = own.substr(0, own.find('='));
    const std::string keys[] = {"Myd", "Nd", " ", "a", "Feld", "Rohr_NRd", "", own};
    for (const std::string& key : keys) {
        const auto n = static_cast<int32_t>(key.size());
        for (const int32_t e : {1, 2, 10, 99, 0, -3, 100}) {
            int32_t st = -1;
            Arb1idx(n, key, e, st);
            check(st);
            st = -1;
            if (Arb1rin(n, key, e, st) != 0.0F && st != 0) std::abort();
            check(st);
            st = -1;
            Arb3idx(n, key, e, st);
            check(st);
            Arb3lin();
            st = -1;
            if (Arb3iin(n, key, e, st) != 0 && st != 0) std::abort();
            check(st);
        }
        int32_t st = -1;
        Arb1les(n, key, st);
        check(st);
        st = -1;
        if (Arb3rea(n, key, st) != 0.0F && st != 0) std::abort();
        check(st);
        st = -1;
        Arb1int(n, key, st);
        check(st);
        st = -1;
        Arb3les(n, key, st);
        check(st);
    }
    for (const int32_t unit : {ARBCOM::kUnit1, ARBCOM::kUnit3}) {
        const RecordFile* f = find_unit(unit);
        if (f == nullptr || *f->memory_bytes() != bytes) std::abort();
    }
    if (arbcom.line1 < 1 || arbcom.line3 < 1) std::abort();
    close_unit(ARBCOM::kUnit1);
    close_unit(ARBCOM::kUnit3);

    // The text helpers and a picture on the same bytes.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int32_t st = 0;
    String(static_cast<int32_t>(size), text, 1, st);
    if (st != 0 && st != 1) std::abort();
    Strpos(1, ",", static_cast<int32_t>(size), text, 3);
    Strdig(static_cast<int32_t>(size), text);
    if (size >= 4) {
        float v = 0.0F;
        std::memcpy(&v, data, sizeof v);
        Text<80> line(text.substr(4));
        const Text<80> before = line;
        using_(66, line, v);
        for (std::size_t c = 67; c <= 80; ++c) {
            if (line(c) != before(c)) std::abort();
        }
    }
    return 0;
}
