// Row routines of the component list: the defaults of a new row, the
// kind-dependent data, type tests, k from the resistances, moving rows, the
// column displays (R_si/R_se, the partial-k heading), the method and option
// switches, the option buttons and the cursor.
//
// They work on row c of the component tables of KALO (incl/kalo.h), n being
// header word 1. Envelope types follow the component screens' bit numbers:
// type bit t (2..11) is 1 << t of flag word 2 (kalo.type_bits), i.e. the
// data model's type t - 1.
//
// Screen output goes through the row-screen hooks below; each hook does
// nothing by default (mask texts are blank, mask-state items read 0), so the
// routines can run, and be tested, without the screen layer. Columns and
// rows are cells of the 80 by 25 grid; colours are numbers of the colour
// table ("1 on 2": foreground 1, background 2).
//
// Guards: the routines touch only rows 1..50. A count n outside 0..50 is
// taken as the nearest bound for the loops; a row c outside 1..50 makes a
// routine do nothing (and Khkwer return 0, Khbit11/Khmtst give false/0).
// Row n + 1 is visited only while it exists (n below 50); Khloes and Khein
// never read or write a row beyond 50. A layer count outside 0..12 moves no
// layer beyond 12. A window orientation code is taken within 0..3 (a value
// that is not a number as 0) before it becomes a sub-kind 41..44.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/win/text.h"

struct RowScreen {
    // Text line i (1..24) of the current mask (the list mask).
    std::function<Text<80>(int32_t line)> mask_text;
    // Writes the text at column, row in the colour pair foreground on background.
    std::function<void(int32_t fg, int32_t bg, int32_t column, int32_t row, std::string_view text)> print;
    // Draws a button: its text, hot-key position (0 none), emphasis 1 = pressed.
    std::function<void(int32_t column, int32_t row, int32_t length, std::string_view text, int32_t hot_key,
                       int32_t emphasis)>
        button;
    // Gets and puts one mask-state item (1 mask state, 3/4 cursor row/column,
    // 6/7 row/column of the current field).
    std::function<int32_t(int32_t item)> get_state;
    std::function<void(int32_t item, int32_t value)> put_state;
};

// The hooks the row routines use; the screen layer installs its own.
RowScreen& row_screen();
// Puts the do-nothing hooks back.
void reset_row_screen();

// Prepares row n + 1 as the new row (nothing when n is not 0..49).
void Khdef();
// Resets the kind-dependent data of row c.
void Khflag(const int32_t& c);
// Type bit 11 under low internal temperatures (word 13 = 0).
bool Khbit11(const int32_t& c);
// Two type bits (2..11) within one group of exchangeable types.
bool Khtypv(const int32_t& t1, const int32_t& t2);
// k := 1 / (R_si + R + R_se) into component value 4 (a sum below 0.0001 in
// magnitude, or one that is not a number, counts as 0.01); returns k.
float Khkwer(const int32_t& c);
// Area-mass column test: flag := 1 when the column applies to row c, else 0.
void Khmtst(const int32_t& c, int32_t& flag);
// R_si and R_se of row c at screen row s (or blanks).
void Khrzei(const int32_t& s, const int32_t& c, const int32_t& left);
// The partial-k heading above the table (first table row top).
void Khkleg(const int32_t& c, const int32_t& top, const int32_t& left);
// Switches of header words 23, 24 and 2; option state as the list keeps it.
void Khopt23(const int32_t& s, const int32_t& c, int32_t& option_state, const int32_t& left);
void Khopt24(const int32_t& s, const int32_t& c, int32_t& option_state, const int32_t& left);
void Khopt2(const int32_t& s, const int32_t& c, int32_t& option_state, const int32_t& left);
// Deletes row c (the rows below move up) / opens row c (the rows move down).
void Khloes(const int32_t& c);
void Khein(const int32_t& c);
// The option buttons of row 23.
void Khknop();
// Puts the cursor and the current field to field row r, field column k.
void Khcurs(const int32_t& r, const int32_t& k);
// 0, -117 (a row with Khbit11) or -137 (a row with Kpbit11); the first row decides.
void Khttst(int32_t& message);

// Copies every per-row field of row `from` to row `to` (layers 1 to the
// layer count of `from`); the helper of Khloes and Khein.
void copy_component_row(int32_t from, int32_t to);
