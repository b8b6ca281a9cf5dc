/*
 * Passes the calls of the field editors on to the list routines, the help window and the installed
 * hooks. The hooks live in one shared object, so set_field_hooks replaces all of them at once, and
 * a call made before it gets the defaults.
 */
#include "framework/input/fieldlist.h"

#include <cstdio>
#include <string>

#include "framework/input/lmhelp.h"
#include "framework/input/lmpull.h"
#include "framework/files/progend.h"
#include "platform/qwin/shell.h"

namespace {
FieldHooks g_hooks;
}  // namespace

void set_field_hooks(FieldHooks hooks) { g_hooks = std::move(hooks); }
FieldHooks& field_hooks() { return g_hooks; }

void field_list_show(int32_t mode) { Lmpula(mode); }
void field_list_end() { Lmpull(); }
void field_list_follow() { Lmpulb(); }
void field_list_search_number(std::span<char> text, int32_t length) {
    Lmpuln(std::string_view(text.data(), text.size()), length);
}
void field_list_search_text(std::span<char> text, int32_t length, int32_t entry, int32_t& found) {
    // Preset, so that a search that writes nothing reports 0.
    found = 0;
    Lmpuls(std::string_view(text.data(), text.size()), length, entry, found);
}
int32_t field_list_next(int32_t step, int32_t from) {
    int32_t result = 0;
    Lmchkt(step, from, result);
    return result;
}
void field_list_scroll(int32_t steps, std::span<char> text, int32_t length) {
    Lmpscr(steps, std::string_view(text.data(), text.size()), length);
}
void field_help(int32_t mode) {
    if (g_hooks.help) {
        g_hooks.help(mode);
        return;
    }
    Lmhelp(mode);
}
void field_position_list(std::span<char> text, int32_t length, int32_t& answer) {
    answer = 0;
    if (g_hooks.position_list) g_hooks.position_list(text, length, answer);
}
void field_free_references(int32_t& negative, int32_t& positive) {
    negative = 1;
    positive = 1;
    if (!g_hooks.free_references) return;
    // Zero means none free, so a hook that leaves a number untouched reports that sign as taken.
    negative = 0;
    positive = 0;
    g_hooks.free_references(negative, positive);
}
int32_t field_free_reference(int32_t reference) {
    int32_t negative = 0, positive = 0;
    field_free_references(negative, positive);
    // With 3 as free negative and 8 as free positive number, reference -5 gives -3 and reference 5
    // gives 8. Reference 0 counts as positive.
    return reference < 0 ? -negative : positive;
}
void field_no_free_reference() {
    shell().message_box("Lastweiterleitung",
                        "Alle Bezugsnummern dieses Vorzeichens sind vergeben: die Last wird nicht gebunden.",
                        BoxKind::ok);
}

void field_argument_stop(std::string_view code) {
    // The copy supplies the terminating zero that %s needs and a string_view does not promise.
    const std::string text(code);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    program_exit(kExitFailure);
}
