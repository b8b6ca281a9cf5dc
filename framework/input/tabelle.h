// Table window: a list of N text lines of which R are visible, inside a
// triple frame with an optional title label, header lines and a vertical
// scroll bar, laid out from header values 1 to 8 of the current mask:
//   1 row of the title            5 visible rows R, + 1000 a header line
//   2 left column of the frame      above the frame, + 100 a footer line
//   3 number of header lines        in the frame's last row
//   4 width of the frame          6 column offset of the title label
//                                 7 length of the title (0: none)
//                                 8 1: no scroll bar
// The program draws and edits one line at a time with the field input;
// between two field calls tabelle says which line comes next and on which
// row, scrolls the window by moving its image, follows the scroll bar and
// switches between a drawing pass (state 1: the field only draws its line
// and returns key 4) and editing (state 2).
//
// The usual loop:
//   tabelle(0, N, 0, state, key)                 start (row 0)
//   repeat: tabelle(3, line, row, state, key)    which line, which row
//           field input on line at row with state and key
//           tabelle(key, line, row, state, key)  leave on key 1 or 3
//
// Modes: 0 start with the frame drawn, -2 start without drawing (both with
// row 0; with another row they count as 4), -1 start again keeping the
// position (N = line, current line from state), 3 query, 4 next line,
// 2 previous line, 5 first line, 1 end of the list forward, 11 a line was
// appended (N = line); any other mode: the line count changed to line.
//
// The end of the fields (the status-line button " [»] " that takes the
// input when the list is done) is field input's: it comes through the hook
// below.
#pragma once

#include <cstdint>
#include <functional>

#include "incl/tabelle.h"

// Computes the geometry from the current mask (incl/rdmsk.h); a mode of 0
// or more also draws the frame, the scroll bar, the separator, the header
// and footer lines, the title and the header lines. Value 5 of the current
// mask loses its 1000 and 100 flags.
void tabini(const int32_t& mode);

void tabelle(const int32_t& mode, int32_t& line, int32_t& row, int32_t& state, int32_t& key);

// What tabelle needs of field input at the end of the list:
//   arm   arms the end-of-fields routine for the next field call (a drawing
//         pass has reached its end); default: Endc with flag 1
//   run   runs the end-of-fields routine and returns its key (1 forward,
//         2 back, 3 leave, 4 next, 5 to the first line); default: Endc, its
//         end code
// An empty member restores its default.
struct TabelleHooks {
    std::function<void()> arm;
    std::function<int32_t()> run;
};
void set_tabelle_hooks(TabelleHooks hooks);

// Installs tabini as the table set-up of the mask reader (rdmsk block 6).
// It replaces the mask reader's hooks as a whole: a start-up that installs
// other reader hooks sets table_init to tabini itself.
void tabelle_install_hooks();

// The area and the hooks to their start state (tests).
void tabelle_reset();
