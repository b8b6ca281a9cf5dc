// Choice lists: the column of entries that a field shows as buttons while it
// is edited (incl/mpull.h holds the list), with the highlight, the search by
// number and by text, the selections of mark lists in the 1000-entry mark
// string, the two-half scroll of lists longer than they show, the scroll bar
// with its thumb, and the general vertical scroll bar of the table window.
//
// List kinds (working kind): 0 none, 1 pull-down (typing allowed, the list
// follows the text), 2 choice only, 3 numbered (a digit chooses), 4 mark
// list (Enter or a click toggles an entry), 5 positions only (the program
// draws the entries; a click on an entry's cells chooses it). The working
// kind comes from the requested kind: its absolute value, 6 made 4, a value
// above 10 reduced by 10 (lmpull_working_kind).
//
// Entries are buttons: raised (Lmknoa) or emphasised (Lmknoe). A mark
// column (a key column of a text field's entry, the number column of a
// number field's entry) is drawn in colour 19 on 8 (raised) or 19 on 13
// (emphasised); the current entry of a mark list gets a frame in colour 13,
// a frame in colour 11 removes it. The list is framed in colours 1 and 2;
// the scroll bar is colour 9 in a frame of colour 11, its thumb colour 2
// with edges 10 (top, left), 9 (bottom, right) and 11 (separators).
//
// The cursor cell is skd_mqw.cursor_row/cursor_col, the mouse position
// skd_mqw.mouse_x/mouse_y (pixels of the text area); the open field is the
// one of mskcom (incl/mskcom.h): its row and first column, text or number
// field, and the highlighted value.
//
// Scrolling runs in two halves. The start (Lmpscr with the scroll state 0)
// moves the rows that stay and the thumb, sets the scroll state to 1 (up)
// or 2 (down), or 999 when there is nothing left to scroll, and field input
// returns to the program, which fills the visible entries for the new first
// visible entry and calls the field again; the completion (Lmpscr with the
// scroll state above 0) draws the new entries and sets the state back to 0.
//
// Every entry number and mark position is checked against the tables: an
// entry outside 1..list size, or a mark position outside 1..1000, is left
// alone.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "incl/mpull.h"

// Mode 1 opens and draws the list of the open field from its first entry,
// mode 2 redraws it keeping the scroll position, mode 0 closes it (removes
// it from the screen when it was drawn and the requested kind is positive).
void Lmpula(const int32_t& mode);
// Ends the list of a field: clears the entry values, marks and value texts,
// the list state and the per-field values (a mark list first stores its
// visible selections into the mark string).
void Lmpull();
// Moves the highlight to the entry under the cursor cell.
void Lmpulb();
// Searches the entry whose value equals the number in the field text.
void Lmpuln(std::string_view text, const int32_t& length);
// Searches the entry matching the field text: entry 0 searches all entries
// (and moves the selection), entry k > 0 only tests entry k (found 0 or 1).
void Lmpuls(std::string_view text, const int32_t& length, const int32_t& entry, int32_t& found);
// The entry under the cursor cell: hit 1 and its number, or 0 and 0.
void Lmpulc(int32_t& hit, int32_t& entry);
// The next entry from entry from by step +1 or -1 that is not marked 1;
// 0 when a list that does not scroll has none.
void Lmchkt(const int32_t& step, const int32_t& from, int32_t& result);
// Draws the mark column of an entry, raised (1) or emphasised (0).
void Lmknos(const int32_t& entry, const int32_t& raised);
// Draws (scroll state 0) or moves (scroll state 1 or 2) the thumb of a
// scrolling list; mode 1 keeps the thumb where it was drawn last.
void Lmscrb(const int32_t& mode);
// Starts (scroll state 0) or completes (scroll state above 0) a scroll of
// the list; steps above 0 scroll from the entry rows (arrow keys, mark-list
// Enter, thumb drag) as if the cursor stood on the bar in that row.
void Lmpscr(const int32_t& steps, std::string_view text, const int32_t& length);
// The grip on the thumb in a colour number (7 while dragged, 2 after).
void Lmscpf(const int32_t& colour);
// Vertical scroll bar of two columns from column col, rows first to last.
// Mode 0 or below draws it: the cells in colour 9, the arrow buttons in the
// first and last row (not for mode -2), the thumb button in thumb_row (not
// for mode -1), then the frame. Mode above 0 drags the thumb while the mouse
// button is down and returns its final row in thumb_row.
void Lmbalk(const int32_t& mode, int32_t& thumb_row, const int32_t& col, const int32_t& first_row,
            const int32_t& last_row);
// The thumb button of a scroll bar in its row (its cell keeps the thumb
// character 0xFE).
void thumb_button(int32_t row, int32_t col);
// The frame of the scroll bar in colour 11.
void Lmbalf(const int32_t& first_row, const int32_t& col, const int32_t& last_row);
// Selection marks from and to the mark string, for entries start ..
// start + n - 1 (working kind 4 only): operation 1 writes marks(i), 2 reads
// into marks(i). n is cut to the size of marks.
void Lmpge1(const int32_t& operation, const int32_t& start, std::span<int32_t> marks, const int32_t& n);
// The programs' entry: kind must be 2 and no scroll pending. Operation 1
// clears the bytes that hold entries 1..n and writes marks 1..n; any other
// operation reads them.
void Lmpged(const int32_t& operation, const int32_t& kind, std::span<int32_t> marks, const int32_t& n);

// The working kind of a requested kind.
int32_t lmpull_working_kind(int32_t requested);
// Installs the list into the text routines (set_choice_list_view) and the
// event reader (set_reakbd_list). Lmpula installs it when it opens a list;
// the start-up may call it earlier.
void lmpull_install_hooks();
// The area and the hooks to their start state (tests).
void lmpull_reset();
