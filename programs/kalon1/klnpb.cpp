/*
 * Turns the results of the heat balance into placed text cells and draws them. Klnpb runs the
 * balance first, because klnpb_plan reads its results and validity bits from kalo, and loads the
 * mask next, because the verdict texts come from it. klnpb_plan draws nothing: it only collects
 * cells and the verdict state, which Klnpb then puts on the screen, the frame last. The formatting
 * functions choose a layout by the size of the value and give dashes for one that is not valid.
 */
#include "programs/kalon1/klnpb.h"

#include <cmath>
#include <initializer_list>

#include "framework/files/layout.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/rdmsk.h"
#include "incl/kalo.h"
#include "programs/thermal/klnb.h"
#include "programs/thermal_screen/klnpom.h"

namespace {

constexpr int32_t kMask = 21;
constexpr int32_t kLinePass = 20;
constexpr int32_t kLineFail = 21;

// Colour pairs: values and dashes, sign and verdict, on the background 2.
constexpr int32_t kValueColour = 1;
constexpr int32_t kSignColour = 16;
constexpr int32_t kBackground = 2;

// The verdict line and its frame.
constexpr int32_t kVerdictRow = 23;
constexpr int32_t kVerdictCol = 48;
constexpr int32_t kVerdictWidth = 23;
constexpr int32_t kVerdictClearWidth = 37;

// Comparison columns.
constexpr int32_t kComputedCol = 45;
constexpr int32_t kSignCol = 52;
constexpr int32_t kPermittedCol = 53;

const std::string kDashes9 = " --------";
const std::string kDashes6 = " -----";

// Fortran fills a field with asterisks when the number does not fit its layout, so one asterisk is
// enough to reject the text.
bool fits(const std::string& text) { return text.find('*') == std::string::npos; }

// The first layout of the list that writes v without asterisks.
std::string first_fitting(float v, std::initializer_list<const char*> layouts) {
    std::string text;
    for (const char* layout : layouts) {
        text = fmt_line(layout, v);
        if (fits(text)) break;
    }
    // When no layout fits, the asterisks of the last one come back; balance_value6 tests for them
    // and turns to the exponent form.
    return text;
}

// A negative value in 6 columns as "-dE+xx" (one digit, rounded).
std::string negative_exponent6(float v) {
    double m = std::fabs(static_cast<double>(v));
    int e = static_cast<int>(std::floor(std::log10(m)));
    int digit = static_cast<int>(std::lround(m / std::pow(10.0, e)));
    // Rounding can carry: -99600 has e = 4 and 9.96 rounds to 10, which is written as digit 1 with
    // e = 5, so "-1E+05" keeps to 6 columns.
    if (digit >= 10) {
        digit = 1;
        ++e;
    }
    return "-" + std::to_string(digit) + (e < 10 ? "E+0" : "E+") + std::to_string(e);
}

bool both(int32_t word, int32_t bits) { return (word & bits) == bits; }

}  // namespace

std::string balance_value9(float v, bool valid) {
    if (!valid || !std::isfinite(v)) return kDashes9;
    // Tested before the layouts are tried, so 999999.5 goes to the exponent form although (F9.2)
    // could still hold it.
    if (v > 999999.0F) return fmt_line("(E9.4)", v);
    return first_fitting(v, {"(F9.2)", "(E9.3)"});
}

std::string balance_value6(float v, bool valid) {
    if (!valid || !std::isfinite(v)) return kDashes6;
    if (v > 999.0F) return fmt_line("(E6.1)", v);
    const std::string text = first_fitting(v, {"(F6.2)", "(F6.1)", "(F6.0)"});
    // -123.5 needs 7 columns in (F6.2) and is written by (F6.1); -12345 overflows (F6.0) too and
    // becomes "-1E+04".
    return fits(text) ? text : negative_exponent6(v);
}

std::string permitted_value6(float v, bool valid) {
    if (!valid || !std::isfinite(v)) return kDashes6;
    return fmt_line("(F6.2)", v);
}

BalancePlan klnpb_plan(int32_t bits, const Text<80>& pass, const Text<80>& fail) {
    BalancePlan plan;
    const int32_t status = kalo.word(KALO::kWordStatus);
    const bool normal = kalo.normal_temps();
    auto value = [&plan](int32_t row, int32_t col, std::string text) {
        plan.cells.push_back({row, col, kValueColour, std::move(text)});
    };
    // A result whose status bit is not set is drawn as dashes, so that its cell does not keep a
    // number from an earlier run.
    auto shown = [status](int32_t bit) { return (status & bit) != 0; };

    if (normal && (bits & kKlnpbVentilation) != 0) value(16, 64, balance_value9(kalo.real(58), shown(KALO::kStatusQL)));
    if ((bits & kKlnpbTransmission) != 0) {
        const std::string q_t = balance_value9(kalo.real(55), shown(KALO::kStatusQT));
        if (normal) {
            value(16, 43, q_t);
            // The solar gain shares the transmission bit, for drawing and for validity, and needs
            // window method 0 as well; with another method its cell shows dashes.
            const bool solar = kalo.word(KALO::kWordWindowMethod) == 0;
            value(17, 64, balance_value9(kalo.real(70), solar && shown(KALO::kStatusQT)));
        } else {
            value(18, 54, q_t);
        }
    }
    if (normal && (bits & kKlnpbInternal) != 0) value(17, 43, balance_value9(kalo.real(59), shown(KALO::kStatusQI)));
    if (normal && (bits & kKlnpbDemand) != 0) value(18, 64, balance_value9(kalo.real(60), shown(KALO::kStatusQH)));
    // Leaving here keeps verdict 0 and clear_verdict false, so Klnpb touches neither the
    // comparison rows nor an earlier frame.
    if ((bits & kKlnpbComparison) == 0) return plan;

    // One comparison row; false when the two values cannot be compared.
    struct Row {
        int32_t row;
        float computed, permitted;
    };
    std::vector<Row> rows;
    const bool data = both(status, KALO::kStatusVolume | KALO::kStatusEnvelope);
    if (normal) {
        const int32_t evaluation = kalo.word(KALO::kWordEvaluation);
        const bool per_area = (evaluation & 0x2) != 0;
        // With both bits (0x6) the first pair moves up to row 20 and the second takes row 21; with
        // 0x4 alone the first pair stands in row 21.
        if ((evaluation & 0x4) != 0) rows.push_back({per_area ? 20 : 21, kalo.real(61), kalo.real(62)});
        if (per_area) rows.push_back({21, kalo.real(64), kalo.real(65)});
    } else {
        rows.push_back({21, kalo.real(68), kalo.real(69)});
    }
    bool comparable = data && !rows.empty();
    // One value that is not finite spoils the whole comparison, as a verdict from the other row
    // alone would pass for the full result.
    for (const Row& r : rows) comparable = comparable && std::isfinite(r.computed) && std::isfinite(r.permitted);
    if (!comparable) {
        // No sign either: an earlier "<" or ">" would still read as a result.
        for (int32_t row = normal ? 20 : 21; row <= 21; ++row) {
            value(row, kComputedCol, kDashes6);
            plan.cells.push_back({row, kSignCol, kSignColour, " "});
            value(row, kPermittedCol, kDashes6);
        }
        plan.clear_verdict = true;
        return plan;
    }
    bool exceeded = false;
    for (const Row& r : rows) {
        // The stored values are compared, not the printed ones: 50.004 against 50.001 gives ">"
        // though both print as 50.00. Equal values count as met.
        const bool over = r.computed > r.permitted;
        exceeded = exceeded || over;
        value(r.row, kComputedCol, balance_value6(r.computed, true));
        value(r.row, kPermittedCol, permitted_value6(r.permitted, true));
        plan.cells.push_back({r.row, kSignCol, kSignColour, over ? ">" : "<"});
    }
    plan.verdict = exceeded ? kLineFail : kLinePass;
    const Text<80>& line = exceeded ? fail : pass;
    plan.cells.push_back({kVerdictRow, kVerdictCol, kSignColour, std::string(line.slice(1, kVerdictWidth))});
    return plan;
}

void Klnpb(int32_t& bits) {
    Klnb();
    rdmsk(kalo.mask_file(1), kMask);
    const BalancePlan plan = klnpb_plan(bits, msktxt(kLinePass), msktxt(kLineFail));
    for (const BalanceCell& c : plan.cells) {
        const auto width = static_cast<int32_t>(c.text.size());
        Lmprin(c.fg, kBackground, c.col, c.row, width, c.text, 0);
    }
    const int32_t top = kVerdictRow - 1, left = kVerdictCol - 1, bottom = kVerdictRow + 1;
    const int32_t right = kVerdictCol + kVerdictWidth;
    if (plan.clear_verdict) {
        Lmfill(kVerdictRow, kVerdictCol, 1, kVerdictClearWidth, kBackground);
        // The frame of an earlier verdict goes with it: its four lines drawn
        // again in the background colour.
        Lmumra(top, left, top, right, 0, 4, 0, 4, kBackground, 1);
        Lmumra(top, left, bottom, left, 0, 4, 0, -3, kBackground, 1);
        Lmumra(bottom, left, bottom, right, 0, -3, 0, -3, kBackground, 1);
        Lmumra(top, right, bottom, right, 0, 4, 0, -3, kBackground, 1);
    }
    if (plan.verdict != 0) Kprahm(top, left, bottom, right);
}
