// Shared set-up of the component-rule tests: a fresh data model and small
// builders for components and layers.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "incl/kalo.h"
#include "incl/klntau.h"
#include "programs/thermal/rules.h"

// A 27-character material code: density in characters 4..8, character 12 the
// numbering ('1' by class), 13 the class, group "(I2)" and number "(I4)".
inline std::string material(int density, int group, int number, char by_class = '0', char cls = ' ') {
    char buf[40];
    std::snprintf(buf, sizeof buf, "   %5d   %c%c%2d%4d   0   0", density, by_class, cls, group, number);
    return std::string(buf, 27);
}

class RulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        kalo.reset();
        klntau.reset();
        kalo.word(KALO::kWordNormalTemps) = 1;
        rule_screen_hook() = [](int32_t, int32_t, std::string_view) {};
    }
    void TearDown() override { rule_screen_hook() = [](int32_t, int32_t, std::string_view) {}; }

    // Component c: kind flags, envelope type t (0 = none), layer order bit,
    // side temperatures 20 (layer 1) and -10 (last layer).
    static void component(int32_t c, int32_t kind, int32_t type, bool order = true) {
        kalo.kind_flags(c) = kind;
        kalo.type_bits(c) = KALO::type_bit(type) | (order ? KALO::kTypeOrder : 0);
        kalo.side_temp(c, 1) = 20;
        kalo.side_temp(c, 2) = -10;
        kalo.layer_count(c) = 0;
    }
    // Appends a layer with thickness d, conductivity lambda, resistance r.
    static int32_t layer(int32_t c, float d, float lambda, float r, const std::string& code = material(0, 1, 1),
                         float kind = 0.0f) {
        const int32_t j = ++kalo.layer_count(c);
        kalo.layer_value(c, j, KALO::kLvKind) = kind;
        kalo.layer_value(c, j, KALO::kLvLambda) = lambda;
        kalo.layer_value(c, j, KALO::kLvThickness) = d;
        kalo.layer_value(c, j, KALO::kLvR) = r;
        kalo.material_code(c, j).assign(code);
        return j;
    }
    static void surface_resistances(int32_t c, float rsi, float rse) {
        kalo.comp_value(c, KALO::kRsi) = rsi;
        kalo.comp_value(c, KALO::kRse) = rse;
    }
};
