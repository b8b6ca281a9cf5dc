// The values of the load transfer: the value of a bound entry (Lwreak),
// the text of one taken-over load for dialog 122 (Lwwert), and the listing
// of the taken-over loads (lw_outq).
//
// A positive reference takes its value from the exporting position's
// reaction file: Trandat's Get_Position_File of the source path with
// ".017" appended, read with LoadSerializeData; the place in it is the
// entry's support, load case and reaction of the exporting data. A read
// that fails shows Lwerr "LoadSerializeData", a value that cannot be
// fetched Lwerr "LoadGetReactionValue"; in both cases, and when the file
// holds no data, the value is missing: kLoadNoValue (1.0e300), which is
// never multiplied by the factor. A negative reference is the fixed value
// times the factor and reads nothing.
//
// What was read of the exporting position last (names, kind, value) is in
// loadtype (incl/loadtype.h).
#pragma once

#include <cstdint>

#include "incl/loadtype.h"
#include "platform/win/text.h"

// The value of entry (i, j, k): reference 0 leaves value as it is.
// Returns the last Trandat status (0 when nothing was read); -2 and value
// unchanged for an entry outside the table.
int32_t Lwreak(double& value, const int32_t& i, const int32_t& j, const int32_t& k);

// The text of a taken-over load (64 characters): value x factor as
// "(F8.2,A1)" writes it, from column 9 the unit " [kN]" (kind 1), " [kNm]"
// (kind 2) or " [kNm2]" (kind 3). For a positive reference value is set to
// the value read (kLoadNoValue when missing) and a missing value gives the
// text "nicht vorhanden"; for a negative one value is the fixed value.
// Reference 0 gives a blank text and reads nothing. The names of the load
// are in loadtype afterwards.
void Lwwert(const int32_t& reference, const int32_t& kind, const int32_t& support, const int32_t& load_case,
            const int32_t& reaction, const double& factor, double& value, const Text<kLoadPathLen>& source_path,
            Text<kLoadTextLen>& text);
// Lwwert on the load-reference data block (incl/loadcomm.h).
Text<kLoadTextLen> lw_block_text();

// Lists the taken-over loads of support p (0: of every support) in the
// listing on the current list unit, with the line layouts of mask 100 of
// "..\drurz.msk":
//   lines 1 to 5    the load line of a positive reference of 1 to 5 digits
//   lines 6 to 10   the same of a negative one
//   line 14         the factor line
//   lines 11, 12    the texts (23 characters) that stand in columns 58 to
//                   80 of the load line and of the factor line for a
//                   missing value
//   lines 17, 13,   the heading of the loads of one project (lines 18 and
//   18, 19          19 the two heading lines, 13 the line under them)
// A load line writes the reference's absolute value, the names of the
// exporting position, load case, support and reaction (17 characters each)
// and the value (the fixed value of a negative reference); the factor line
// the factor and factor x value. A new project (volume, group or project
// name other than the ones listed last) starts, after control record
// (15, 0) when the volume listed last is not blank, with a blank line, control
// record (9, 8), line 17, the line "volume - group - project", a blank
// line, control record (13, 0), lines 18, 19 and 13 and control record
// (14, 0); a support with loads ends with control record (15, 0).
// count: the loads listed, of all supports listed.
void lw_outq(int32_t& count, const int32_t& support);
