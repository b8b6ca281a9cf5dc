// Trandlg: the load-transfer dialog. The user takes over a support reaction
// that another position of the project exports (its data file 017, read
// through Trandat) or enters a fixed value, each with a factor. The dialog
// runs through the shell (dialog_load_transfer; fields in
// platform/qwin/shell.h).
//
// The positions offered are those of the plan folder whose data file
// "datNNNN.017" (NNNN 1 to 200) reads and holds at least one support; a
// position's name is its plan record's (DOS code page), the support, load
// case and reaction names those of its reaction data (window character set).
// Factor and value are typed with the decimal separator of the system's
// locale (omnilib punkt_line) or "."; one that does not read keeps the
// dialog open and a box names it.
#pragma once

#include <cstdint>

#include "platform/win/text.h"

// The positions of a plan folder that a load-transfer dialog lists.
inline constexpr int32_t trandlg_positions = 200;

// Runs the dialog. In: reference (its sign chooses what is shown first: a
// position's reaction for a positive one, the fixed value for a negative
// one, a reaction when any position exports for 0); kind (its low 16 bits;
// passed through, every reaction is offered); support, load case and
// reaction (Trandat indexes from 0), factor and value (the fixed value) as
// the choice shown first; source path: a position path (plan folder and
// "datNNNN", with or without an extension) whose position is shown first,
// or a plan folder ending in "\" (the project's positions are listed).
// Returns 1 when the user confirmed a choice, 0 on cancel (nothing changes
// then). Out, after 1:
//   reference   unchanged when it keeps its sign, else 1 (a reaction) or
//               -1 (a fixed value)
//   reaction:   support, load case, reaction of the exporting data; value
//               the reaction's value (1.0e300 when it has none); source
//               path the plan folder and "datNNNN"; text "position /
//               support / load case / reaction" (DOS code page)
//   fixed value: value the value typed; support, load case and reaction 0;
//               source path and text blank
//   factor      the factor typed (both cases)
// The three spare integers are passed through.
int32_t DoModalLoadTransferDialog(int32_t& reference, int32_t kind, int32_t& support, int32_t& load_case,
                                  int32_t& reaction, double& factor, double& value, int32_t& spare1,
                                  int32_t& spare2, int32_t& spare3, Text<260>& source_path, Text<260>& text);

// Reads a factor or value as the dialog does: blanks around it, the system's
// decimal separator or "."; false when it does not read as a finite number.
bool trandlg_read_number(std::string_view text, double& value);
