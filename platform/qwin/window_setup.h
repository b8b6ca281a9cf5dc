// The window system as the window set-up of the programs uses it
// (Forwin/winsetup.h): the frame window with its menu and title, the graphics
// child that shows the screen (platform/qwin/screen.h), the clock timer and
// the exit behaviour. Every member has a default that does nothing, so a run
// without windows (the headless and the terminal shell) sets up all the
// same; the interactive shell (platform/qt) shows a real window.
//
// The set-up calls these from the program thread; an implementation whose
// windows live on another thread runs them there.
#pragma once

#include <cstdint>
#include <string>

#include "platform/omnilib/omnilib.h"
#include "platform/win/text.h"

// What the window set-up hands to the window system.
struct WindowRequest {
    std::string title;           // the child window's title (window character set, no NUL)
    Text<5> program_number;
    int32_t resolution_class = 0;
    int32_t xpixels = 0;         // the drawing surface, in pixels
    int32_t ypixels = 0;
    std::string plan_folder;     // path-table entry 2, the window's current plan folder
};

class WindowSetup {
public:
    virtual ~WindowSetup() = default;
    // Height of the screen in pixels; 0 when there is none.
    virtual int32_t screen_height() { return 0; }
    // Makes the frame (title: string 4000 and the child's title), its
    // menu 102 with every item enabled, and the child showing the screen at
    // xpixels by ypixels, fixed in size; a frame made before is replaced.
    // Returns the frame window handle (0: none).
    virtual WindowHandle create(const WindowRequest& /*request*/) { return 0; }
    // Moves the frame to the centre of the screen and shows it (not in
    // batch mode with an input list).
    virtual void show_frame() {}
    // Starts timer id of the child window: a tick every period_ms.
    virtual void start_timer(int32_t /*id*/, int32_t /*period_ms*/) {}
    // flag 1 enables, 0 disables and greys item id of the program menu.
    virtual void menu_item(int32_t /*flag*/, int32_t /*id*/) {}
    // The clean-up: stops the timer and lets the window close at once when
    // the program ends (without it the window asks first). Safe before
    // create and more than once.
    virtual void end() {}
};
