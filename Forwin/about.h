// The about box (menu command 127): omnilib's dialog 103 shows the version
// and date of the "versv" record that its parameter names. versv_record reads
// that record from the program folder (path-table entry 1); the program's
// hook set-up installs it as omnilib's version reader.
//
// "versv": direct access, unformatted, records of 15 bytes: version (5
// characters), date (10).
#pragma once

#include <cstdint>

#include "platform/omnilib/omnilib.h"

// Record n of "versv"; false when the file or the record cannot be read
// (nothing is reported and the program goes on).
bool versv_record(int32_t record, VersionRecord& out);
