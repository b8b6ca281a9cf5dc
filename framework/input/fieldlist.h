// What field input needs of its neighbours: the choice-list routines of the
// open field (framework/lmpull.h), the help window (framework/lmhelp.h),
// the position choice list and the free reference numbers of the
// load-transfer binding. The list routines are called directly; the help
// goes to Lmhelp unless a hook replaces it; the position list and the free
// numbers go through the hooks below, which their owners (or the start-up)
// install with set_field_hooks. Without a hook the position list gives
// answer 0 and the free numbers are 1 and 1.
//
// The free numbers: with a hook both are preset to 0 and a 0 that comes
// back means that every number of that sign is taken. A binding then is
// not made, and field_no_free_reference tells the user.
//
// Also here: the stop of the program on an argument error of a field
// editor.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

struct FieldHooks {
    // Replaces Lmhelp (mode) for F1 (mode -1); empty: Lmhelp.
    std::function<void(int32_t mode)> help;
    // Lmlast (text, length, answer): the position choice list after Enter.
    std::function<void(std::span<char> text, int32_t length, int32_t& answer)> position_list;
    // Numfre (free negative, free positive): the smallest numbers n for
    // which no bound entry has the reference -n and n.
    std::function<void(int32_t& negative, int32_t& positive)> free_references;
};

// Installs the hooks (every empty member keeps its default).
void set_field_hooks(FieldHooks hooks);
FieldHooks& field_hooks();

// The calls as field input makes them (the list ones: Lmpula, Lmpull,
// Lmpulb, Lmpuln, Lmpuls, Lmchkt, Lmpscr).
void field_list_show(int32_t mode);
void field_list_end();
void field_list_follow();
void field_list_search_number(std::span<char> text, int32_t length);
void field_list_search_text(std::span<char> text, int32_t length, int32_t entry, int32_t& found);
int32_t field_list_next(int32_t step, int32_t from);
void field_list_scroll(int32_t steps, std::span<char> text, int32_t length);
void field_help(int32_t mode);
void field_position_list(std::span<char> text, int32_t length, int32_t& answer);
void field_free_references(int32_t& negative, int32_t& positive);
// The free number for a reference of the sign of reference: minus the free
// negative or the free positive number; 0 when none is free.
int32_t field_free_reference(int32_t reference);
// The message that a binding is not made because every reference number
// of its sign is taken.
void field_no_free_reference();

// An argument error of a field editor: the short code goes to the
// terminal and the program ends with kExitFailure.
[[noreturn]] void field_argument_stop(std::string_view code);
