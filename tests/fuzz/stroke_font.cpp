// Arbitrary bytes as the stroke font "ZGRA.DAT". Beyond ending in a status:
//   - the loader takes a font only when every index pair lies within its
//     words and every word decodes into the grid, and the same bytes give
//     the same answer from memory and from the file;
//   - a font it takes, written again, reads back the same tables;
//   - the screen back end and the picture viewer both go by that answer:
//     with a font taken, every code is drawn inside the pixel window and the
//     picture viewer reads the font; with a font refused, the screen back
//     end reports it once and draws no text, and the picture viewer fails
//     with its message and draws nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/plot/oplot.h"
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

SKD_MQW screen_state;
bool ready = false;

bool same(const StrokeFont& a, const StrokeFont& b) {
    return a.start == b.start && a.end == b.end && a.words == b.words && a.word_count == b.word_count;
}

int32_t boxes() {
    int32_t n = 0;
    for (const ShellEvent& e : fuzzing::headless().events()) n += e.type == ShellEvent::Type::box ? 1 : 0;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    StrokeFont font;
    const int32_t st = stroke_font_parse(bytes, font);
    if (st < font_ok || st > font_bad_word) std::abort();
    if (st == font_ok) {
        if (font.word_count < 1 || font.word_count > OGRACOM::kWords) std::abort();
        for (int32_t c = 1; c <= OGRACOM::kCodes; ++c) {
            const std::span<const int16_t> g = stroke_glyph(font, c);
            if (g.empty()) std::abort();
            for (int16_t w : g) {
                const StrokePoint p = stroke_decode(w);
                if (p.x < -39 || p.x > 60 || p.y < -29 || p.y > 70) std::abort();
            }
        }
        StrokeFont again;
        if (stroke_font_parse(stroke_font_bytes(font), again) != font_ok || !same(font, again)) std::abort();
    }

    fuzzing::begin_input();
    if (!ready) {
        if (screen_setup_default(320, 200, 0) != 0) std::abort();
        screen_state = skd_mqw;
        ready = true;
    }
    skd_mqw = screen_state;
    metcom.reset();
    olicom.reset();
    ogracom.reset();
    chvcom.reset();
    picture_reset();
    lmimage_reset();
    fuzzing::put_file(fuzzing::work_folder() / "ZGRA.DAT", fuzzing::as_text(data, size));
    StrokeFont from_file;
    const int32_t file_st = stroke_font_load(from_file);
    if (file_st != st || (st == font_ok && !same(font, from_file))) std::abort();

    // The screen back end over a window of 100 by 80 pixels inside the
    // surface, texts of every code in a row.
    surface()->clear(Rgb{});
    metcom.screen = 1;
    metcom.screen_scale = 1.0F;
    metcom.screen_value3 = 199;
    metcom.pen = 6;
    metcom.colour = 5;
    Oinioli(50, 150, 40, 120, 0, 0);
    Oinioli(50, 150, 40, 120, 0, 0);
    if (ogracom.font_loaded != (st == font_ok ? 1 : 0)) std::abort();
    if (boxes() != (st == font_ok ? 0 : 1)) std::abort();  // reported once
    Oscale(0.0F, 100.0F, 0.0F, 80.0F);
    std::string all;
    for (int32_t c = 0; c <= 255; ++c) all.push_back(static_cast<char>(c));
    for (float y : {-10.0F, 5.0F, 40.0F, 75.0F}) {
        Ocsize(7.0F, 9.0F, y / 40.0F);
        Omove(-30.0F, y);
        Ocplot(static_cast<int32_t>(all.size()), all);
    }
    const Surface& s = *surface();
    bool any = false;
    for (int32_t y = 0; y < s.height(); ++y)
        for (int32_t x = 0; x < s.width(); ++x) {
            if (s.get_pixel(x, y) == Rgb{}) continue;
            any = true;
            // Pens draw up to one pixel beside the window; y is mirrored.
            if (x < 49 || x > 151 || 199 - y < 39 || 199 - y > 121) std::abort();
        }
    if (st != font_ok && any) std::abort();

    const int32_t before = boxes();
    const int32_t read = ReadStrokeFont();
    if (read != (st == font_ok ? 0 : -1) || boxes() != before + (st == font_ok ? 0 : 1)) std::abort();
    return 0;
}
