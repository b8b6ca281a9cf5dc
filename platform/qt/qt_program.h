// A program in the window: the QApplication on this (the main) thread, the
// Qt shell, clipboard and window set-up made current, and the program's
// routine on a thread of its own. When the routine has returned, the window
// closes at once after the clean-up (Endmsk) or when it was never shown;
// otherwise a question asks first, and a window kept open closes when the
// user closes it. Returns the routine's status once the program thread has
// ended; the shell, clipboard and window set-up are reset then. The window
// set-up goes to the framework through use_setup (with nullptr at the end).
#pragma once

#include <functional>

#include "platform/qt/qt_window.h"

int run_qt_program(int argc, char** argv, const WindowSink& sink, const std::function<void(WindowSetup*)>& use_setup,
                   const std::function<int()>& program_thread);
