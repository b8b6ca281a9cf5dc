/*
 * Runs the input steps of one calculation as a small state machine and loads and stores their
 * common work file. The steps are called through a replaceable table and leave a navigation code
 * in kalon1.navigation, from which the next state is taken; an existing calculation passes Ms0
 * before the first step and again before the save. The file is open just while it is read or
 * written, never while a step waits for input. The steps share their data through kalo and kalon1,
 * so the load has to come before the first of them.
 */
#include "programs/kalon1/kaloe.h"

#include <algorithm>
#include <cmath>

#include "framework/files/openan.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "framework/input/endc.h"
#include "framework/input/fne.h"
#include "framework/project/posfiles.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "incl/compos.h"
#include "incl/kalo.h"
#include "incl/kalon1.h"
#include "incl/mpull.h"
#include "programs/kalon1/kalo1.h"
#include "programs/kalon1/kln1.h"
#include "programs/kalon1/kln2.h"
#include "programs/kalon1/kln3q.h"
#include "programs/thermal_screen/rdpull.h"
#include "programs/thermal_screen/klnpom.h"
#include "programs/thermal/workfile.h"

namespace {

void open_work_file(int32_t unit) {
    int32_t flag = 0;
    Openan(unit, flag, 4, "arb1", open_unknown, form_unformatted, access_sequential, 0, 4, 0);
}

// Entries after `last` and, under header word 23 or 24, entry 2 can no
// longer be chosen.
void limit_entries(int32_t step) {
    int32_t mask = 0;
    if (compos.ints[14] == 1) {
        // The larger of the stored step and the current one wins: with 2 stored, step 1 and four
        // entries, last is 2 and entries 3 and 4 give the mask 4 + 8 = 12.
        const int32_t last = std::max<int32_t>(compos.ints[13], step);
        // Entry i takes bit i - 1; stopping at 31 keeps the shift clear of the sign bit.
        for (int32_t i = std::max(last + 1, 1); i <= std::min<int32_t>(mpull.list_size, 31); ++i) mask |= 1 << (i - 1);
    }
    if (kalo.word(23) == 1 || kalo.word(24) == 1) mask |= 1 << 1;
    if (mask != 0) Pulloe("P", mask);
}

bool simplified() { return kalo.word(23) == 1 || kalo.word(24) == 1; }

}  // namespace

KaloeSteps kaloe_default_steps() {
    KaloeSteps s;
    s.step1 = [](int32_t& code) { Kln1(code); };
    s.step2 = [](int32_t& code) { Kln2(code); };
    s.step3 = [](int32_t& code) { Kln3q(code); };
    return s;
}

// One static table is handed out by reference, so a replaced step stays in force for later runs.
// Kaloe calls the entries untested: an empty std::function would throw.
KaloeSteps& kaloe_steps() {
    static KaloeSteps steps = kaloe_default_steps();
    return steps;
}

void Ms0(int32_t& code, int32_t& step, const Text<12>& mask_file, const int32_t& mask) {
    Eas();
    rdmsk(mask_file, mask);
    for (;;) {
        const int32_t list = 1;
        rdpull(list);
        // Has to follow rdpull: it reads mpull.list_size, which the previous round set to 0.
        limit_entries(step);
        const float shown = static_cast<float>(step);
        float result = shown;
        Text<4> text;
        const int32_t flag = 2;
        Fne(16, 14, 4, "f1.0", shown, "N", shown, "", code, flag, result, text);
        // The list of the steps is not the list of the fields that follow.
        mpull.list_size = 0;
        mpull.requested_kind = 0;
        // These codes do not leave the screen; the question is put again with step unchanged.
        if (code == 1 || code == 2 || code == 5) continue;
        if (code != 3 && code != 4) step = static_cast<int32_t>(std::lround(result));
        int32_t state = 0;
        Lmgpma(0, mask_item_state, state);
        if (state > 1) continue;
        Eas();
        return;
    }
}

void Kaloe(int32_t& status) {
    KALON1& k = kalon1;
    const int32_t unit = kalon1_work_unit();
    const int32_t state = k.menu_state;
    if (state == 1) Klndat();
    mpull.help_stem = Text<10>("kalosn");
    if (state == 3) {
        open_work_file(unit);
        int32_t load = 0;
        load_work_file_or_new(unit, load);
        // Closed before load is looked at, so that a refused file is closed too.
        close_unit(unit);
        if (load != 0) {
            status = load;
            Kpmeld(kMsgWorkFileRefused);
            k.navigation = 3;
            k.input_step = 0;
            return;
        }
    }

    enum class At { step1, step2, step3, closing, save };
    At at = At::step1;
    static int32_t resume = 1;
    if (state == 3) {
        resume = 1;
        Ms0(k.navigation, resume, kalo.mask_file(1), kMaskResume);
        if (k.navigation == 3) return;
        // Code 4 leaves resume at the 1 set above and so starts at step 1.
        at = resume == 2 ? At::step2 : resume == 3 ? At::step3 : resume == 4 ? At::save : At::step1;
    }
    KaloeSteps& steps = kaloe_steps();
    for (;;) {
        switch (at) {
            case At::step1: {
                k.input_step = 1;
                steps.step1(k.navigation);
                const int32_t n = k.navigation;
                if (n == 2 || n == 3 || n == 5) return;
                at = At::step2;
                break;
            }
            case At::step2: {
                k.input_step = 2;
                // No screen is shown here, so navigation still holds the code of the step just
                // left: going back from step 3 leads on to step 1, going forward from step 1 leads
                // to step 3.
                if (simplified()) {
                    at = k.navigation == 2 || k.navigation == 5 ? At::step1 : At::step3;
                    break;
                }
                steps.step2(k.navigation);
                const int32_t n = k.navigation;
                if (n == 3) return;
                at = n == 2 || n == 5 ? At::step1 : At::step3;
                break;
            }
            case At::step3: {
                k.input_step = 3;
                steps.step3(k.navigation);
                const int32_t n = k.navigation;
                if (n == 3) return;
                if (n == 2 || n == 5) {
                    at = At::step2;
                    break;
                }
                at = state == 3 ? At::closing : At::save;
                break;
            }
            case At::closing: {
                // With 4 preset, a lower stored step bars no entry up to 4, and confirming the
                // shown value saves.
                resume = 4;
                Ms0(k.navigation, resume, kalo.mask_file(1), kMaskResume);
                if (k.navigation == 3) return;
                at = resume == 1 ? At::step1 : resume == 2 ? At::step2 : resume == 3 ? At::step3 : At::save;
                break;
            }
            case At::save:
                open_work_file(unit);
                Klns(unit, status);
                close_unit(unit);
                // This run's work file, which the store writes back.
                mark_work_file_made(1);
                return;
        }
    }
}
