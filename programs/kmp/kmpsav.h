// Copying the marked entries to another drive (unit Kmpsav).
#pragma once

#include "platform/win/text.h"

void Kmpsav(const Text<9>& index_name, const Text<9>& data_name);
