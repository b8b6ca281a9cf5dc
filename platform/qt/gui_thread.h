// The Qt thread: the thread that made the QApplication and runs its loop.
// The program thread reaches the windows only through these calls: a call
// runs on the Qt thread while the caller waits (or directly when the caller
// is the Qt thread), and a post runs there later without waiting.
//
// At the end of the run the Qt thread closes the door (gui_thread_close):
// from then on calls from other threads return their fallback at once and
// posts are dropped, so a program thread that still calls cannot wait for a
// loop that no longer runs. The Qt thread keeps serving the calls that came
// before the door closed until the program thread has ended.
#pragma once

#include <functional>
#include <optional>

// Called on the Qt thread once the QApplication exists; opens the door.
void gui_thread_open();
// Closes the door (Qt thread).
void gui_thread_close();
// True on the Qt thread.
bool on_gui_thread();

// Runs fn on the Qt thread and waits for it; false when the door is closed
// (fn did not run).
bool run_on_gui(const std::function<void()>& fn);
// Runs fn on the Qt thread later; dropped when the door is closed.
void post_to_gui(std::function<void()> fn);

// run_on_gui with a result; the fallback when fn did not run.
template <typename T>
T call_on_gui(const std::function<T()>& fn, T fallback) {
    std::optional<T> result;
    run_on_gui([&] { result = fn(); });
    return result ? *result : fallback;
}
