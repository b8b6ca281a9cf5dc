// Arbitrary bytes as help files. The first byte chooses what they are:
//   even  a help source (the rest of the input) for help_build, the help
//         compiler's reader. A source it accepts gives an index of whole
//         28-byte records and a text of whole 78-byte records; every text
//         entry of the index lies inside the text, and Lmhelp shows exactly
//         the entry's records from the files written.
//   odd   the ".num"/".hlp" pair that Lmhelp reads: bytes 1-2 the text entry
//         and 3-4 the picture entry of the field (16 bits, little-endian,
//         signed), 5-6 the length of the index (the rest of the input is the
//         index, then the text). Lmhelp runs on the mask (mode 1), in the
//         dialog (0) and in the dialog's other form (-1).
// The help files lie in the current folder of the scratch installation,
// beside a screen configuration "BCONF" that takes a picture's placement.
// The screen is set up once, before the first input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <sanitizer/lsan_interface.h>

#include "framework/input/lmhelp.h"
#include "framework/screen/lmimage.h"
#include "framework/screen/lmscreen.h"
#include "incl/mpull.h"
#include "incl/skd_mqw.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::string_view kBconf =
    "1\r\n28.0 21.0\r\n0 349 639 0\r\n   0.729\r\n1 24 79 1 25 80\r\n1\r\n";
constexpr std::size_t kMaxEntries = 64;

SKD_MQW screen_state;
bool ready = false;

int32_t le16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

int32_t number_at(std::string_view record, std::size_t at) {
    int32_t v = 0;
    bool any = false;
    for (const char c : record.substr(at, 4)) {
        if (c >= '0' && c <= '9') {
            v = v * 10 + (c - '0');
            any = true;
        } else if (c != ' ' || any) {
            return -1;
        }
    }
    return v;
}

void start(std::string_view num, std::string_view hlp) {
    fuzzing::begin_input();
    skd_mqw = screen_state;
    lmimage_reset();
    fuzzing::put_file(fuzzing::work_folder() / "FUZZ.num", num);
    fuzzing::put_file(fuzzing::work_folder() / "FUZZ.hlp", hlp);
    fuzzing::put_file(fuzzing::work_folder() / "BCONF", kBconf);
    mpull.help_stem = Text<10>("FUZZ");
}

void help(int32_t text, int32_t picture, int32_t mode) {
    mpull.help_text = text;
    mpull.help_picture = picture;
    if (fuzzing::ends_program([&] { Lmhelp(mode); })) std::abort();  // help never ends the program
}

// A source that help_build accepts, and what Lmhelp shows of it.
void built(std::string_view source) {
    HelpFiles files;
    std::string error;
    if (help_build(source, files, error) != 0) {
        if (error.empty()) std::abort();  // a refusal says why
        return;
    }
    if (files.index.size() % kHelpIndexLen != 0 || files.text.size() % kHelpLineLen != 0) std::abort();
    const std::string_view index(reinterpret_cast<const char*>(files.index.data()), files.index.size());
    const std::string_view text(reinterpret_cast<const char*>(files.text.data()), files.text.size());
    start(index, text);
    const auto records = static_cast<int32_t>(text.size() / kHelpLineLen);
    const std::size_t entries = std::min(index.size() / kHelpIndexLen, kMaxEntries);
    for (std::size_t n = 1; n <= entries; ++n) {
        const std::string_view rec = index.substr((n - 1) * kHelpIndexLen, kHelpIndexLen);
        const int32_t first = number_at(rec, 0), last = number_at(rec, 4);
        if (first < 0 || last < 0) std::abort();  // not a number
        if (first == 0) continue;                 // a picture, or no entry
        if (last < first || last > records) std::abort();
        lmhelp_reset();
        help(static_cast<int32_t>(n), 0, 0);
        const int32_t shown = std::min(last - first + 1, 23);
        for (int32_t k = 0; k < shown; ++k) {
            std::string want(text.substr(static_cast<std::size_t>(first - 1 + k) * kHelpLineLen, kHelpLineLen));
            want = want.substr(0, want.find('\0'));
            want.resize(80, ' ');
            if (help_dialog_line(k) != want) std::abort();  // the dialog does not show the entry's line
        }
    }
}

void pair(const uint8_t* data, std::size_t size) {
    if (size < 7) return;
    const int32_t text = le16(data + 1), picture = le16(data + 3);
    const std::string_view rest = fuzzing::as_text(data + 7, size - 7);
    const std::size_t n = std::min<std::size_t>(static_cast<uint16_t>(le16(data + 5)), rest.size());
    start(rest.substr(0, n), rest.substr(n));
    for (const int32_t mode : {1, 0, -1}) {
        lmhelp_reset();
        help(text, picture, mode);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    __lsan_disable();
    fuzzing::begin_input();
    ready = screen_setup_default(160, 100, 0) == 0;
    screen_state = skd_mqw;
    __lsan_enable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (!ready || size == 0) return 0;
    if (data[0] % 2 == 0)
        built(fuzzing::as_text(data + 1, size - 1));
    else
        pair(data, size);
    return 0;
}
