// The posted-event record: the one place where the shell thread (window
// messages, menu commands, the timer) hands an event to the program thread.
//
// It holds at most one event; there is no queue:
//   - a post replaces an event that was not fetched yet (the mouse kind
//     31300 does not overwrite a kind already posted);
//   - a poll starts by clearing the record (begin_poll), so that an event
//     posted while the program computed or drew is dropped, and the first
//     event after the poll began is the one that counts.
// Both sides lock one mutex; a post wakes the program thread, which waits on
// a condition variable instead of spinning. An event is delivered as a whole:
// scan, character, kind, ready and the exchange text belong together.
//
// The record knows nothing of the framework: it carries numbers and the
// 80-character exchange text (the field text for copying, the clipboard text
// for pasting).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// Kinds of a posted event.
inline constexpr int32_t event_kind_character = 1;          // a character key
inline constexpr int32_t event_kind_alt = 2;                // an Alt key (hot key)
inline constexpr int32_t event_kind_extended = 3;           // an extended or control key
inline constexpr int32_t event_kind_mouse = 31300;          // a mouse message
inline constexpr int32_t event_kind_paste = -99;
inline constexpr int32_t event_kind_load_positive = -88;    // load reference chosen, positive
inline constexpr int32_t event_kind_load_negative = -89;    // load reference chosen, negative
inline constexpr int32_t event_kind_project_switched = 20112;
inline constexpr int32_t event_kind_rebind = 20113;         // rebind the load transfer
// The special word after a tick of the 500 ms timer.
inline constexpr int32_t event_special_timer = 20111;

// Ready words: the id of the message or command that posted the event.
inline constexpr int32_t ready_none = 0;
inline constexpr int32_t ready_key_down = 256;
inline constexpr int32_t ready_char = 258;
inline constexpr int32_t ready_sys_key_down = 260;
inline constexpr int32_t ready_sys_char = 262;
inline constexpr int32_t ready_mouse = 31300;
inline constexpr int32_t ready_close = 61536;

// Mouse messages and the left-button flag of their wParam.
inline constexpr int32_t mouse_message_none = 31200;
inline constexpr int32_t msg_mouse_move = 0x200;
inline constexpr int32_t msg_left_down = 0x201;
inline constexpr int32_t msg_left_up = 0x202;
inline constexpr int32_t msg_right_down = 0x204;
inline constexpr int32_t msg_right_up = 0x205;
inline constexpr uint32_t mk_left_button = 0x0001;
inline constexpr uint32_t mk_right_button = 0x0002;

// Length of the exchange text (without its NUL).
inline constexpr int32_t kExchangeLen = 80;

// One event as the poll hands it over.
struct PolledEvent {
    int32_t scan = 0;
    int32_t character = 0;
    int32_t kind = 0;
    int32_t ready = 0;
    int32_t special = 0;
};

// The last mouse message: its id (mouse_message_none when none came), wParam
// and the position in pixels of the child window (lParam's low and high word).
struct MouseMessage {
    int32_t message = mouse_message_none;
    uint32_t wparam = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// Where the mouse is and which buttons are down when no mouse message is at
// hand (the shell keeps it up to date). right_pressed: the right button went
// down since the last query (the query clears it).
struct PointerState {
    int32_t x = 0;
    int32_t y = 0;
    bool left_down = false;
    bool right_down = false;
    bool right_pressed = false;
};

// Called by the program thread's poll when nothing is posted. It may post
// (the headless script does, on the program thread); false when it has
// nothing to give.
using EventSource = std::function<bool()>;

class EventRecord {
public:
    // Shell thread.
    // Posts an event; replaces one that was not fetched. ready must not be 0.
    void post(int32_t scan, int32_t character, int32_t kind, int32_t ready);
    // Paste: the text (cut to 80 characters) becomes the exchange text and
    // the event is posted with it, in one step.
    void post_with_text(std::string_view text, int32_t scan, int32_t character, int32_t kind, int32_t ready);
    // A mouse message: last mouse message := it; kind := 31300 unless a kind
    // is posted; ready := 31300.
    void post_mouse(const MouseMessage& message);
    // A tick of the timer: special := 20111.
    void post_timer();
    // The exchange text as the program thread left it at the start of its
    // current poll (the copy command reads it).
    std::string exchange_text() const;
    void set_pointer(const PointerState& state);

    // Program thread.
    // Step 1 and 2 of a poll: clears scan, character, kind, ready and
    // special, takes the exchange text (cut to 80 characters) and forgets
    // the last mouse message.
    void begin_poll(std::string_view exchange);
    // Takes a posted event: true when ready or special is set; out then
    // holds it (kind := special when only the special word is set) and
    // exchange the exchange text. The record is not cleared: the next
    // begin_poll does that.
    bool fetch(PolledEvent& out, std::string& exchange) const;
    // fetch, waiting up to timeout for a post. Before it waits it asks the
    // event source once. False on timeout.
    bool wait(PolledEvent& out, std::string& exchange, std::chrono::milliseconds timeout);
    // Waits up to timeout for any post; true when one came (or was there).
    bool wait_any(std::chrono::milliseconds timeout);

    MouseMessage last_mouse() const;
    void clear_last_mouse();
    // The pointer state; clears the right-pressed flag.
    PointerState query_pointer();

    void set_source(EventSource source);
    // Clears everything (tests, a new run).
    void reset();

private:
    bool ask_source();

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    PolledEvent event_;
    std::string exchange_;
    MouseMessage mouse_;
    PointerState pointer_;
    EventSource source_;
    uint64_t posts_ = 0;  // grows at every post; wait_any watches it
};

// The process's one record.
EventRecord& posted_events();

// The clock timer of the window: posts the timer tick into the record every
// period on a thread of its own (the interactive shell may use its own
// timer instead and call post_timer).
class TickTimer {
public:
    TickTimer() = default;
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;
    ~TickTimer();
    // Starts (or restarts) ticking into record every period.
    void start(EventRecord& record, std::chrono::milliseconds period);
    void stop();
    bool running() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};
