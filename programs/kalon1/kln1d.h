// The catalogue choice of the component list (unit Kln1d): a row of the
// list is filled with a component taken from the component database
// (programs/thermal/kdbase.h, the pairs in kalon1_database_folder()).
//
// Kdopen opens the pair of a kind for choosing or for storing and closes
// it; Kln1d shows the entries of the open kind as a scrolling choice list
// of 12 lines, lets the user switch to another kind with the kind buttons
// (Kdwahl) and copies the chosen entry with its layers into the row.
//
// The database unit opens and closes its files for every operation, under
// its lock. "Open for choosing" here is a listing of the pair's index
// records taken when the pair is opened (read-only: choosing never writes
// and never makes a file); the entry chosen is read again, whole and
// checked, when it is copied, and it must still bear the name it was listed
// under. "Open for storing" makes the missing files of the pair.
//
// Mask 17 of the input mask file (the first mask-file name of KALO): its
// parameters X (1) and Y (2); text 1 the heading, the row number in its
// columns 49-50 (shown at row Y + 2, column X + 4, 50 cells); text 2 the
// label of the name field (X + 4, Y + 5, 12 cells); texts 7, 8, 9 the kind
// buttons (6, 7 and 9 characters, on row Y + 8 at X + 17, X + 23, X + 30);
// text 10 the label of the buttons (X + 4, Y + 8, 12 cells); texts 13 to
// 22 the names of the types 1 to 10 (9 characters). The name field lies at
// X + 17, row Y + 5, 24 cells; the list opens at row 10, column 44, 33
// cells wide (name in its columns 2-24, type name in 25-33).
//
// Messages (help stem "kalosn"): -16 a kind without entries (a missing
// file, or a pair that holds none), -113 a pair or an entry that breaks
// its layout (the row stays as it was), -114 the pair is in use or cannot
// be written, -116 no entry fits the surface type of the row, help entry
// -21 during the name field.
#pragma once

#include <array>
#include <cstdint>

#include "platform/win/text.h"

// Kdopen's modes and statuses.
inline constexpr int32_t kKdopenStore = 1;    // mode: open for storing (makes the missing files)
inline constexpr int32_t kKdopenChoose = 2;   // mode: open for choosing (3 the same)
inline constexpr int32_t kKdopenClose = 2;    // status on entry: close, nothing else
inline constexpr int32_t kKdopenFailed = 3;   // status on return: the pair is not open

// Opens or closes the pair of kind (1 walls, 2 ceilings and roofs, 3
// windows). Status 2 on entry closes it. Otherwise mode 1 makes the missing
// files of the pair (an empty pair) and mode 2 or 3 lists the pair for
// choosing. A failure shows its message and sets status 3: -16 for a
// missing file or a pair without entries (choosing), -114 for a pair that
// is in use or cannot be written, -113 for a pair that breaks its layout;
// a kind outside 1..3 has no pair (-16). Any other status comes back as it
// was given.
void Kdopen(const int32_t& kind, const int32_t& mode, int32_t& status);

// The three kind buttons of mask 17 (the current mask) on row Y + 8, the
// current kind emphasised, each with the hot-key position hot.
void Kdwahl(const int32_t& x, const int32_t& y, const int32_t& hot, const int32_t& kind);

// The choice for row c (1..50), over the pair the caller opened for
// choosing with Kdopen. The row is changed only by a chosen entry that
// reads whole and sound; on return the pair is closed. A row outside 1..50
// shows -113 and returns.
//
// Filter: when an envelope surface uses row c, the first such surface's
// type t allows only the entries of type t; the others are listed locked,
// and so are the entries of type 10 under low internal temperatures
// (header word 13 = 0). A locked entry cannot be picked from the list, and
// its name typed into the field is refused with one beep, as is a name that
// no listed line bears. With the filter on, the kind buttons do not react.
void Kln1d(const int32_t& c);

// The open pair: its kind (0 none) and its entry count.
int32_t kdopen_kind();
int32_t kdopen_count();

// What a page of the choice list is built from: the type names (mask 17
// texts 13 to 22, types 1 to 10), the filter type (0 none) and whether the
// internal temperatures are low.
struct ChoicePage {
    std::array<Text<9>, 10> type_names;
    int32_t filter_type = 0;
    bool low = false;
};

// Fills the choice list (incl/mpull.h) with the page of the open pair from
// entry first, 12 lines at most, as Kln1d shows it: per entry a list text
// of 50 characters (blank, the name, the first 9 characters of its type's
// name) in both texts, the value 223 (the name marked), or 101 and the lock
// for an entry outside the filter type or of type 10 under low
// temperatures. Returns the lines filled.
int32_t kln1d_page(int32_t first, const ChoicePage& page);
