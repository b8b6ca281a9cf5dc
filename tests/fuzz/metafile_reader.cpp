// Arbitrary bytes as a text metafile, read by the metafile reader and drawn
// by both picture viewers. Beyond ending in a status:
//   - the reader: every record it takes is whole (an opcode line and the
//     lines of its opcode, in order), its numbers finite single-precision
//     values, its text at most as long as its count says; written back in
//     the writer's own form (opcode lines, value lines of Mcreal, count and
//     text) the records read back the same;
//   - the picture on the mask screen draws with a good configuration and
//     font: it always succeeds, leaves the line style solid and changes no
//     pixel outside its frame;
//   - the help dialog's painter reports an error for every file whose
//     frame is broken (no header, a record cut off) or that holds an
//     unreadable record, as long as no record 10 ends the drawing before.
// The configuration and a small stroke font lie in the current folder of
// the scratch installation; the screen is set up once.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/files/recfile.h"
#include "framework/plot/helpdlg.h"
#include "framework/plot/metread.h"
#include "framework/plot/mplot.h"
#include "framework/plot/picture.h"
#include "framework/plot/strokefont.h"
#include "framework/screen/lmimage.h"
#include "framework/screen/lmscreen.h"
#include "incl/chvcom.h"
#include "incl/metcom.h"
#include "incl/ogracom.h"
#include "incl/olicom.h"
#include "incl/skd_mqw.h"
#include "platform/qwin/screen.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Frame: columns 11 to 70, rows 4 to 20 of 8 by 14 pixels.
constexpr std::string_view kBconf = "1\r\n28.0 21.0\r\n0 349 639 0\r\n   0.729\r\n11 20 70 4 25 80\r\n"
                                    "1\r\n66\r\n1.0 1.0\r\n72\r\n0\r\n0\r\n0 0 0\r\n0 0 0\r\n2 2 0 0 0 0\r\n";
constexpr int32_t kLeft = 80, kRight = 559, kTop = 42, kBottom = 279;

SKD_MQW screen_state;
bool ready = false;
std::string font_bytes;

// Every code draws a short stroke and advances one cell.
std::string small_font() {
    StrokeFont f;
    f.start.fill(1);
    f.end.fill(3);
    f.words[0] = stroke_encode({false, 0, 0});
    f.words[1] = stroke_encode({true, 30, 60});
    f.words[2] = stroke_encode({false, 60, 0});
    f.word_count = 3;
    const std::vector<uint8_t> b = stroke_font_bytes(f);
    return std::string(b.begin(), b.end());
}

// The record in the writer's form.
std::string written(const MetaRecord& r) {
    auto int_line = [](int32_t v, std::size_t w) {
        std::string s = std::to_string(v);
        return s.size() < w ? std::string(w - s.size(), ' ') + s : s;
    };
    std::string s = int_line(r.opcode, r.opcode == 67 || r.opcode == 140 ? 4 : 2) + "\r\n";
    switch (r.opcode) {
    case 67: return s;
    case 0: return s + "x\r\n";
    case 8: return s + int_line(r.number, 2) + "\r\n" + r.text + "\r\n";
    case 13:
    case 14:
    case 91: return s + int_line(r.number, 2) + "\r\n";
    case 140: return s + int_line(r.number, 4) + "\r\n";
    default:
        return s + (r.count > 0 ? mcreal_line(std::span<const float>(r.v.data(), static_cast<std::size_t>(r.count)))
                                : std::string("0")) +
               "\r\n";
    }
}

bool near(float a, float b) { return a == b || std::abs(a - b) <= 1e-6F * std::max(std::abs(a), std::abs(b)); }

void check_reader(std::string_view bytes, const Metafile& m) {
    int32_t previous = 0;
    std::string again = "ANFANG METAFILE\r\n0 0\r\n";
    for (const MetaRecord& r : m.records) {
        if (r.line <= previous) std::abort();
        previous = r.line + metafile_lines_after(r.opcode);
        if (r.count < 0 || r.count > 8) std::abort();
        for (int32_t i = 0; i < r.count; ++i)
            if (!std::isfinite(r.v[static_cast<std::size_t>(i)])) std::abort();
        if (r.opcode == 8 && (r.number != static_cast<int32_t>(r.text.size()) || r.text.size() > kMetaMaxText))
            std::abort();
        if (r.status == MetaStatus::ok && r.count != metafile_values_of(r.opcode) && r.opcode != 8 &&
            metafile_values_of(r.opcode) > 0)
            std::abort();
        if (r.status == MetaStatus::ok) again += written(r);
    }
    if (m.end == MetaEnd::no_header && bytes.find('\n') != std::string_view::npos &&
        bytes.find('\n') + 1 < bytes.size())
        std::abort();
    Metafile back;
    metafile_parse(again, back);
    std::size_t k = 0;
    for (const MetaRecord& r : m.records) {
        if (r.status != MetaStatus::ok) continue;
        if (k >= back.records.size()) std::abort();
        const MetaRecord& b = back.records[k++];
        if (b.opcode != r.opcode || b.status != MetaStatus::ok || b.number != r.number || b.text != r.text ||
            b.count != r.count)
            std::abort();
        for (int32_t i = 0; i < r.count; ++i)
            if (!near(b.v[static_cast<std::size_t>(i)], r.v[static_cast<std::size_t>(i)])) std::abort();
    }
    if (k != back.records.size() || back.end != MetaEnd::complete) std::abort();
}

void check_viewers(const Metafile& m) {
    const Surface before = *surface();
    int32_t result = 0;
    if (fuzzing::ends_program([&] { result = ShowPicture("FUZZ.MET"); })) std::abort();
    if (result != 0) std::abort();  // a readable file with a good configuration and font draws
    if (surface()->line_style() != 0xFFFF) std::abort();
    const Surface& after = *surface();
    for (int32_t y = 0; y < after.height(); ++y)
        for (int32_t x = 0; x < after.width(); ++x)
            if ((x < kLeft || x > kRight || y < kTop || y > kBottom) && after.get_pixel(x, y) != before.get_pixel(x, y))
                std::abort();

    Surface image;
    image = Surface(8 * 60, 14 * 17);
    const int32_t dc = DrawMetafileDC(image, 8, 14, 60, 17, "FUZZ.MET");
    if (dc != 0 && dc != 1) std::abort();
    if (image.width() != 8 * 60 || image.height() != 14 * 17) std::abort();
    bool ten = false, unreadable = false;
    for (const MetaRecord& r : m.records) {
        if (r.opcode == 10) {
            ten = true;
            break;
        }
        unreadable = unreadable || r.status != MetaStatus::ok;
    }
    if (!ten && (unreadable || m.end != MetaEnd::complete) && dc != 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzzing::as_text(data, size);
    Metafile m;
    metafile_parse(bytes, m);
    check_reader(bytes, m);

    fuzzing::begin_input();
    if (!ready) {
        if (screen_setup_default(640, 350, 0) != 0) std::abort();
        screen_state = skd_mqw;
        font_bytes = small_font();
        ready = true;
    }
    skd_mqw = screen_state;
    metcom.reset();
    olicom.reset();
    ogracom.reset();
    chvcom.reset();
    picture_reset();
    help_dialog_reset();
    lmimage_reset();
    fuzzing::put_file(fuzzing::work_folder() / "bconf", kBconf);
    fuzzing::put_file(fuzzing::work_folder() / "ZGRA.DAT", font_bytes);
    fuzzing::put_file(fuzzing::work_folder() / "FUZZ.MET", bytes);
    Metafile from_file;
    if (metafile_read("FUZZ.MET", from_file) != 0) std::abort();
    // The file reads as the bytes parse (the record layer's lines: a CR
    // alone before the end of the file is data there as well).
    if (from_file.records.size() != m.records.size() || from_file.end != m.end) std::abort();
    check_viewers(from_file);
    return 0;
}
