// Material codes of the layers: the density, the group and the number read
// from the code, the terms of the rules that test a layer (ventilated air
// layer, insulation layer, area mass) and Kprho.
//
// Layout of the 27-character code: characters 1..11 a text that may hold a
// density (characters 4..8 read "(F5.0)"), 12 "1" for a material numbered by
// class, 13 the class, 14..15 the group "(I2)", 16..19 the number "(I4)",
// 20..23 and 24..27 two further numbers.
#include <cmath>
#include <string>

#include "framework/files/layout.h"
#include "incl/kalo.h"
#include "programs/thermal/rules.h"

namespace {

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// A field read with "(F5.0)"; 0 when it cannot be read.
float read_f50(std::string_view field) {
    float v = 0.0f;
    if (fmt_read("(F5.0)", field, v) != kLayoutOk) return 0.0f;
    return v;
}

}  // namespace

bool is_ventilated_air_layer(const Text<27>& code) { return code(12) != '1' && code.slice(16, 19) == " 408"; }

bool is_insulation_layer(int32_t c, int32_t j) {
    const float lambda = kalo.layer_value(c, j, KALO::kLvLambda);
    const float r = kalo.layer_value(c, j, KALO::kLvR);
    const float kind = kalo.layer_value(c, j, KALO::kLvKind);
    return lambda <= 0.1f && r > 0.24999f && std::fabs(kind) < 0.001f;
}

float material_density(const Text<27>& code) { return read_f50(code.slice(4, 8)); }

int32_t material_int(const Text<27>& code, int32_t from, int32_t to) {
    if (from < 1 || to > 27 || from > to) return 0;
    const std::string layout = "(I" + std::to_string(to - from + 1) + ")";
    int32_t v = 0;
    if (fmt_read(layout, code.slice(static_cast<std::size_t>(from), static_cast<std::size_t>(to)), v) != kLayoutOk) {
        return 0;
    }
    return v;
}

float layer_mass(int32_t c, int32_t j) {
    const Text<27>& code = kalo.material_code(c, j);
    const float m = kalo.layer_value(c, j, KALO::kLvThickness) * material_density(code);
    const bool by_class = code(12) == '1';
    const bool twice = (!by_class && material_int(code, 14, 15) == 7) || (by_class && (code(13) == '1' || code(13) == '2'));
    return twice ? m + m : m;
}

void Kprho(std::string_view text, float& density, int32_t& status) {
    status = 0;
    density = 0.0f;
    char t[11];
    for (std::size_t i = 0; i < 11; ++i) t[i] = i < text.size() ? text[i] : ' ';
    std::string buf1 = "0000.";
    std::string buf2 = "0000.";
    int32_t pos1 = 4;  // next digit position (1-based) in buffer 1
    int32_t pos2 = 4;
    for (int32_t i = 11; i >= 1; --i) {
        const char ch = t[i - 1];
        if (is_digit(ch) && status == 0) {
            status = 1;
            density = read_f50(std::string_view(t + 3, 5));
            return;
        }
        if (ch == ')') {
            status = 2;
        } else if (ch == '-') {
            status = 3;
            pos2 = 4;
        } else if (is_digit(ch) && status == 2) {
            if (pos1 >= 1) buf1[static_cast<std::size_t>(pos1-- - 1)] = ch;
        } else if (is_digit(ch) && status == 3) {
            if (pos2 >= 1) buf2[static_cast<std::size_t>(pos2-- - 1)] = ch;
        }
    }
    if (status == 2) {
        density = read_f50(buf1);
    } else {
        density = 0.0f;
    }
}
