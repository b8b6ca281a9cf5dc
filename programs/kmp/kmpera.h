// Erasing the marked entries of the current pair (unit Kmpera).
//
// After the confirmation boxes (kmpbox.h) the entries confirmed in the run
// are deleted together, in one compaction and one commit (a crash leaves
// all of them or none), through the database unit's delete by name, which
// looks each name up under its exclusive lock: a name that is no longer in
// the pair (another seat erased it) is not deleted and keeps its mark, and
// no other entry is touched. A pair in use or that cannot be written (-114) or that is
// damaged (-113) erases none of them; they stay marked.
// The erased entries leave the name table.
#pragma once

#include "platform/win/text.h"

void Kmpera(const Text<9>& index_name, const Text<9>& data_name);
