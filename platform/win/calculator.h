// The desktop's calculator, which the frame's menu command 113 starts. The
// first of the calculators below that the search path holds as an executable
// file is started with an argument vector of its name alone (never through a
// shell), in a session of its own; it runs on when the program ends, and a
// thread of this process collects its end.
#pragma once

#include <array>
#include <string>
#include <string_view>

inline constexpr std::array<std::string_view, 6> calculator_programs{
    "gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"};

enum class CalculatorStart { started, none, failed };

// The calculator found on the search path (folders separated by ":"; an
// empty folder is the current one, as for execvp); "" when there is none.
std::string find_calculator(std::string_view search_path);

// Starts the calculator found on search_path (default: $PATH). failed: it
// could not be started, reason says why.
CalculatorStart start_calculator(std::string& reason);
CalculatorStart start_calculator(std::string& reason, std::string_view search_path);
