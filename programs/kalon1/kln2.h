// The building envelope (unit Kln2): the surfaces of the position, each a
// text, the component it is built of, its reduction class, orientation and
// area, with the envelope area A, the volume V and A/V, and the checks made
// when the envelope is left forward.
//
// Surfaces 1..n (n = header word 10, at most 200) live in KALO's surface
// tables; row n + 1 is the new row being prepared while n < 199. A
// surface's type follows its component's type bits (K2typ); a component
// with the type-10 bit counts as type 11 under normal internal
// temperatures, where it cannot be chosen.
//
// The row arithmetic here works on the data area alone and draws nothing;
// K2flae and K2volu draw their values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "incl/kalo.h"
#include "platform/win/text.h"

// Surfaces the list prepares at most; a file may hold one more (the table
// size), which is shown and kept, with no new row after it.
inline constexpr int32_t kEnvRows = 199;
// The type a type-10 component gets under normal internal temperatures.
inline constexpr int32_t kEnvTypeLocked = 11;

// ---- types and components ---------------------------------------------------

// The highest type t (1..10) whose bit component c has; 0 when none is set
// or c is no component.
int32_t K2typ(const int32_t& c);
// The type a surface of component c gets when the envelope opens: type 10
// becomes 11 under normal internal temperatures.
int32_t env_open_type(int32_t c);
// Sets the type of every surface 1..n from its component (env_open_type).
void env_set_types();
// Whether component c's entry in the choice list is locked: a type-10
// component under normal internal temperatures.
bool env_component_locked(int32_t c);
// Whether component c may be chosen for a surface: a component of the list
// with a type that is not locked.
bool env_component_usable(int32_t c);
// The first usable component in list order, 0 when there is none.
int32_t env_first_usable();
// 0 when the component list offers a usable component; -5 when the list is
// empty, -138 when none of its components may be chosen.
int32_t env_list_check();

// ---- the rows ---------------------------------------------------------------

// The surfaces in use: header word 10 cut to the table.
int32_t env_count();
bool env_has_new_row();
// Rows the table shows: every surface, and the new row when there is one.
int32_t env_rows_shown();
// The area-sheet rows of the surfaces 1..n and of the new row.
int32_t env_sheet_rows_in_use();
// Prepares row n + 1 afresh when there is a new row: blank text, area and H
// 0, class 1, orientation 1, no sheet rows from the row behind row n's
// run; the component and type of row n when that component is usable,
// else the first usable component with its type.
void env_prepare_new_row();
// The new row was completed: n grows by one, bit 0x4 of header word 15 is
// set and the next new row prepared unless the list is full. Nothing
// happens without a new row.
void env_complete_new_row();
// Insert at row i (row i is then there twice, its sheet rows too): 0, or
// -4 when n + 2 >= 200, -2 on the new row or in an empty list, -128 when
// the sheet rows in use plus those of row i pass 299. Delete row i with its
// sheet rows: 0, or -1 on the new row; with n = 0 afterwards bit 0x4 of
// header word 15 is cleared. Either way the new row is prepared afresh.
int32_t env_insert(int32_t i);
int32_t env_delete(int32_t i);
// Header word 14 on leaving: the row behind surface n's sheet rows, 1 for
// an empty list.
int32_t env_next_sheet_row();

// ---- the fields ---------------------------------------------------------------

// The surface types that take a reduction class (wall and window).
bool env_has_class(int32_t type);
// Whether the orientation of a surface of component c is asked: a window or
// wall component, under normal internal temperatures or with header word 2
// = 1.
bool env_asks_orientation(int32_t c);
// Whether orientation code o is open to a surface of type t: 1..4 for all,
// 5..9 for windows only.
bool env_orientation_allowed(int32_t type, int32_t o);
// A surface that is not a window keeps no orientation above 4: it becomes 1.
void env_fix_orientation(int32_t i);
// A surface that gets component c: its type (type 10 stays 10), class 1 and
// an orientation open to the new type.
void env_set_component(int32_t i, int32_t c);
// The check of a typed area: 0, -165 above 99999 or below -9999 (or not a
// number), -3 not above 0.
int32_t env_area_check(float a);

// Names from the text lines of mask 21: type t (1..11) in 7 characters of
// line 5, class k (1..4) in the first 7 of its 10 characters of line 13,
// orientation o (1..9) in 3 characters of line 18. A code outside its set
// shows blanks.
std::string env_type_name(const Text<80>& line5, int32_t t);
std::string env_class_name(const Text<80>& line13, int32_t k);
std::string env_orientation_name(const Text<80>& line18, int32_t o);
// The code whose name is text (trailing blanks ignored), 0 when none.
int32_t env_class_of(const Text<80>& line13, std::string_view text);
int32_t env_orientation_of(const Text<80>& line18, std::string_view text);

// A row's area in 8 characters: "(e8.3)" above 99999, else "(F8.2)".
std::string env_area_text(float a);
// A value of K2flae and K2volu in 8 characters: "(E8.3)" above 99999, else
// "(F8.2)"; dashes when it is not shown.
std::string env_value_text(float v, bool shown);

// ---- envelope area and volume -----------------------------------------------

// A: the sum of the areas of surfaces 1..n; a value that is not a finite
// number adds nothing.
float env_area_sum();
// Whether A/V can be formed: both status bits and V at least 0.0001.
bool env_av_shown();
// Sets header real 52 from the surfaces when bit 0x4 of header word 15 is
// set, and shows A and A/V.
void K2flae();
// Sets header real 54 from the volume rows when bit 0x2 is set, and shows V
// and A/V.
void K2volu();

// ---- the balance options and the exit checks ---------------------------------

// The four options (header words 12, 17, 18, 19) as one choice: pressing
// the one of word w sets it and clears the others; true when something
// changed (pressing the active one changes nothing).
bool env_press_option(int32_t w);
// The label of option 17 (line 22 of mask 21, 35 characters): above 65.1 %
// (header real 29) character 31 is "=", 32 to 34 the percentage "(F4.0)"
// without its point.
std::string env_option17_label(const Text<80>& line22, float percent);
// The check of a typed percentage: 0, or -133 below 0 or above 100.
int32_t env_percent_check(float p);
// The mean g z of the windows of orientation 2, 4 and 3 into header reals
// 26, 27 and 36.
void env_mean_gz();
// The notes of the way out forward, in order, each at most once: -110 or
// -47, -48, -145 (none under low internal temperatures with header word 2
// = 0). Sets the mean g z first.
std::vector<int32_t> env_exit_notes();

// ---- the screen ---------------------------------------------------------------

// Runs the envelope; code is the caller's navigation cell, set to the code
// the screen ended with: 1 forward after the checks, 5 back, 3 at once.
void Kln2(int32_t& code);
