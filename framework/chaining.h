// Program chaining: a program ends by naming what runs next.
#pragma once

#include <string_view>

// The short end of the file-opening failure path. Closes unit 31; "ENDE "
// ends the process as a failure; any other command is started as the next
// program of the system and Chaiet returns.
void Chaiet(std::string_view command);
