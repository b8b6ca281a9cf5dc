// The program window: a frame with menu 102 (menu102.h) and the graphics
// child that shows the screen (platform/qwin/screen.h), and the window
// set-up's window system for it (QtWindowSetup, platform/qwin/window_setup.h).
//
// What the user sees: one window a program, titled "string 4000 - [child
// title]", its menu bar, and the drawing surface of xpixels x ypixels
// device-independent pixels, scaled only by the screen's device-pixel ratio
// and without smoothing. The frame has a fixed size and no maximise button
// and is centred where the window system lets a program place its windows.
// Closing it is Esc for the program (the close command 61536): the program
// decides when to end.
//
// A watcher thread of the child looks at the surface every 20 ms; when it
// changed, the Qt thread copies it under the screen's mutex and paints the
// copy, so what the program drew shows within 50 ms and never half a
// drawing routine, the program never waits for painting, and a window that
// shows nothing new costs the Qt thread nothing.
//
// Input goes one way, whatever produced it: a key press becomes a KeyInput
// (qt_keys.h), key_messages makes its window messages, and each goes to the
// sink's child procedure, which is the framework's child window procedure.
// Tab and Shift+Tab stay in the child (no focus change); Alt alone and Alt
// with a letter never open the menu. Mouse moves, left and right presses and
// releases go the same way in surface pixels; the second press of a double
// click is the window system's double-click message, which is not passed
// on (its release is), and
// the pointer state (position, buttons) is kept in the posted-event record
// for the framework's mouse routines. The 500 ms clock timer sends the
// timer message. Menu commands go to the sink's frame procedure unless the
// item is grey; the action of item id is named "item<id>".
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/qwin/keys.h"
#include "platform/qwin/window_setup.h"

class QWidget;
class FrameWindow;

// Where the window sends what comes in (the framework's window procedures).
struct WindowSink {
    // A message of the child window (keys.h; mouse messages events.h; the
    // timer 0x113); returns 1 when the message is passed on, else 0.
    std::function<int32_t(const WindowMessage&)> child;
    // A menu command of the frame (108..127, 61536 close).
    std::function<void(int32_t id)> command;
    // True when menu item id is grey.
    std::function<bool(int32_t id)> grey;
};

class QtWindowSetup : public WindowSetup {
public:
    explicit QtWindowSetup(WindowSink sink);
    // Qt thread, like destroy().
    ~QtWindowSetup() override;

    int32_t screen_height() override;
    WindowHandle create(const WindowRequest& request) override;
    void show_frame() override;
    void start_timer(int32_t id, int32_t period_ms) override;
    void menu_item(int32_t flag, int32_t id) override;
    void end() override;

    // True after end() (the clean-up ran): the window closes at once when
    // the program ends.
    bool ended() const { return ended_.load(); }
    // True once the frame was shown.
    bool shown() const { return shown_.load(); }
    // Qt thread: the frame (nullptr before create), its child.
    QWidget* frame() const;
    QWidget* child() const;
    // Qt thread: the frame may close now (the program has ended); closing
    // it runs on_closed instead of sending the close command.
    void allow_close(std::function<void()> on_closed);
    // Qt thread: the frame title gets a suffix (" - beendet").
    void mark_title(const char* suffix);
    // Qt thread: the frame goes.
    void destroy();
    // Qt thread: the child copies the surface if it changed and paints it
    // at once (the refresh that otherwise comes within 20 ms).
    void refresh_now();

private:
    // Runs fn with the frame on the Qt thread later.
    void post(std::function<void(FrameWindow&)> fn);

    WindowSink sink_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::unique_ptr<FrameWindow> frame_;
    std::atomic<bool> ended_{false};
    std::atomic<bool> shown_{false};
};
