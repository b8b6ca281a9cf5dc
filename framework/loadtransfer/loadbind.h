// The bind table of the load transfer (incl/loadbind.h) and its binding
// file: data file 016 of the position in the plan folder, or the work file
// "Arb16" in the current folder, read and written through Trandat
// (platform/trandat/trandat.h).
//
// Loadbind (mode, path):
//   1      allocates the table of S x L x R entries (the sizes Lwbind set),
//          every entry unbound (reference 0, source path and name a NUL and
//          blanks), and reads the binding file into it: each stored record
//          fills the entry its support, load case and reaction name, with
//          the stored path as source path and name. A missing file is a
//          position without bindings. A file that Trandat refuses (code
//          "2"), a record that cannot be fetched (code "3"), names an entry
//          outside S x L x R (code "3", status -2), names an entry a record
//          before it named already (code "3", status -3) or carries a
//          reference above 99999 (code "3", status -2), or a path that
//          cannot be fetched (code "4") shows the message box with the
//          code (lwerr.h) and leaves every entry unbound: a refused file is
//          never half read. A table of more than LOADBIND::kMaxEntries
//          entries, or one that cannot be allocated, shows code "1-1",
//          "1-2" or "1-3" with status -1, runs the clean-up Endmsk and ends
//          the program as a failure.
//   2      frees the table.
//   other  writes the table into the file, creating it first when it is
//          missing: every entry with a reference not 0, in the order of i,
//          then j, then k, with its source path (never the name shown) and
//          its support, load case and reaction in the record's first three
//          integers. A table without bindings writes an empty binding
//          (count 0). Failures of Trandat show codes "5" to "8" and end the
//          writing. Mode 3 keeps the table; every other mode frees it
//          afterwards. Without a table in memory nothing is written and the
//          file stays as it is.
// Menu item 120 (the load-transfer command) is enabled while a table is in
// memory and grey otherwise.
//
// Trandat's own bind data live only within one call (LoadBindFree ends
// every call).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "incl/loadbind.h"
#include "incl/loadtype.h"
#include "platform/win/text.h"

void Loadbind(const int32_t& mode, std::string_view path);
// Loadbind on the current position's data file 016; nothing when no
// position is current (compos.number 0). The input loop calls it with mode
// 3 after a temporary save (the rebind hook).
void Lbakt(const int32_t& mode);
// Sets S, L and R (nothing at all when one is 0 or less) and reads the
// bindings: of the position's data file 016 when flag is not 0, else of
// "Arb16". Each bound entry then shows the exporting position's name
// (Trandat's Get_Position_Name) where there is one; its source path stays
// what the file holds.
void Lwbind(const int32_t& flag, const int32_t& supports, const int32_t& load_cases, const int32_t& reactions);
// Frees the table.
void Lwakt();
// Writes and frees the table: data file 016 (flag not 0) or "Arb16".
void Lwsich(const int32_t& flag);

// Every entry routine checks i, j and k against S, L and R and does
// nothing for an entry outside the table (Lwref gives 0).
//
// The reference number of an entry.
int32_t Lwref(const int32_t& i, const int32_t& j, const int32_t& k);
// Entry 1 (record, source path and name) onto entry 2.
void Lwcopy(const int32_t& i1, const int32_t& j1, const int32_t& k1, const int32_t& i2, const int32_t& j2,
            const int32_t& k2);
// A bound entry gets the smallest reference number of its sign that no
// entry uses (Numfre). When every number is taken the entry is unbound and
// the user told (field_no_free_reference).
void Lwneu(const int32_t& i, const int32_t& j, const int32_t& k);
// Unbinds an entry: reference 0, source path and name a NUL and blanks.
void Lwlos(const int32_t& i, const int32_t& j, const int32_t& k);
// The reference number of an entry right-aligned to end at column
// end_column of the field (the first length characters of text), "V" in
// front of a positive and "Ü" (0x9A) in front of a negative number; the
// field is blanked first. Nothing for an unbound entry, a number of more
// than 5 digits, or a number that would not lie within the field.
void Lwnum(std::span<char> text, const int32_t& length, const int32_t& end_column, const int32_t& i,
           const int32_t& j, const int32_t& k);
template <std::size_t N>
void Lwnum(Text<N>& text, const int32_t& length, const int32_t& end_column, const int32_t& i, const int32_t& j,
           const int32_t& k) {
    Lwnum(std::span<char>(text.data(), N), length, end_column, i, j, k);
}

// The smallest n (1 to N, N = S x L x R, at most 99999) for which no entry
// has the reference -n (negative) and n (positive). An output for which
// every candidate is taken keeps the value it had on entry, so callers
// pass 0 and read 0 as "none free". Without a table (N = 0) both are 1.
void Numfre(int32_t& negative, int32_t& positive);

// The entry of the load-reference data block (incl/loadcomm.h): entry
// (i, j, k) into the block (reference, place in the exporting data, factor,
// fixed value, source path), for dialog 122 of its field; and the block
// into entry (i, j, k), the binding the load-transfer dialog chose (a
// reference 0 unbinds it). Nothing for an entry outside the table.
void lw_entry_to_block(int32_t i, int32_t j, int32_t k);
void lw_block_to_entry(int32_t i, int32_t j, int32_t k);

// The DOS path of the current position's data file 016 (plan folder and
// name), or of the work file "Arb16"; empty when no name can be made.
std::string lw_binding_path(int32_t flag);
