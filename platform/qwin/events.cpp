/*
 * Passes input and timer ticks from the threads that produce them to a poller through a single
 * event slot guarded by one mutex. begin_poll empties the slot, posts fill or overwrite it, and
 * fetch or wait copies it out without emptying it, so the same event is seen until the next
 * begin_poll. Both waits first ask an installed source to produce events, then block until a post
 * notifies them. TickTimer adds a thread that posts ticks at a fixed period.
 */
#include "platform/qwin/events.h"

#include <thread>

namespace {

// The first zero byte ends the text, then the length limit applies, counted in bytes.
std::string cut_exchange(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    if (text.size() > static_cast<std::size_t>(kExchangeLen)) text = text.substr(0, kExchangeLen);
    return std::string(text);
}

}  // namespace

// There is no queue: a second post before the poller looks replaces the first. A pending tick in
// special is left alone.
void EventRecord::post(int32_t scan, int32_t character, int32_t kind, int32_t ready) {
    {
        std::lock_guard lock(mutex_);
        event_.scan = scan;
        event_.character = character;
        event_.kind = kind;
        event_.ready = ready;
        ++posts_;
    }
    // Notified after the lock is released, so a woken thread does not run straight into a held
    // mutex.
    posted_.notify_all();
}

void EventRecord::post_with_text(std::string_view text, int32_t scan, int32_t character, int32_t kind,
                                 int32_t ready) {
    {
        std::lock_guard lock(mutex_);
        // Set under the same lock as the event, so a reader never pairs the new event with the old
        // text.
        exchange_ = cut_exchange(text);
        event_.scan = scan;
        event_.character = character;
        event_.kind = kind;
        event_.ready = ready;
        ++posts_;
    }
    posted_.notify_all();
}

void EventRecord::post_mouse(const MouseMessage& message) {
    {
        std::lock_guard lock(mutex_);
        mouse_ = message;
        // A kind already posted in this poll stays, though ready is still overwritten with the
        // mouse value.
        if (event_.kind == 0) event_.kind = event_kind_mouse;
        event_.ready = ready_mouse;
        ++posts_;
    }
    posted_.notify_all();
}

void EventRecord::post_timer() {
    {
        std::lock_guard lock(mutex_);
        // Ticks use their own field and so never overwrite a key or mouse event; several ticks
        // before a poll merge into one.
        event_.special = event_special_timer;
        ++posts_;
    }
    posted_.notify_all();
}

std::string EventRecord::exchange_text() const {
    std::lock_guard lock(mutex_);
    return exchange_;
}

void EventRecord::set_pointer(const PointerState& state) {
    std::lock_guard lock(mutex_);
    // Worked out before pointer_ is replaced, because it compares the old and new button state. A
    // right press followed by a release before the next query is still reported, until
    // query_pointer clears it.
    const bool pressed = pointer_.right_pressed || (state.right_down && !pointer_.right_down);
    pointer_ = state;
    pointer_.right_pressed = pressed || state.right_pressed;
}

void EventRecord::begin_poll(std::string_view exchange) {
    std::lock_guard lock(mutex_);
    event_ = PolledEvent{};
    exchange_ = cut_exchange(exchange);
    mouse_ = MouseMessage{};
}

bool EventRecord::fetch(PolledEvent& out, std::string& exchange) const {
    std::lock_guard lock(mutex_);
    // Input wins over a tick: special becomes the kind only when ready is 0. On false, out and
    // exchange keep their old values.
    if (event_.ready == 0 && event_.special == 0) return false;
    out = event_;
    if (event_.ready == 0) out.kind = event_.special;
    exchange = exchange_;
    return true;
}

bool EventRecord::ask_source() {
    // The source may take steps that post nothing (a key without effect):
    // ask again until something is posted or it has nothing more.
    for (;;) {
        EventSource source;
        {
            std::lock_guard lock(mutex_);
            if (event_.ready != 0 || event_.special != 0) return true;
            // Copied so that it can be called without the lock, since the source's own posts take
            // mutex_. It must return false once it has nothing more, or this loop goes on.
            source = source_;
        }
        if (!source || !source()) return false;
    }
}

bool EventRecord::wait(PolledEvent& out, std::string& exchange, std::chrono::milliseconds timeout) {
    // Runs before the timeout starts, so time spent in the source comes on top of it. The
    // predicate is checked before sleeping, so an event posted by then returns at once.
    ask_source();
    std::unique_lock lock(mutex_);
    const bool got = posted_.wait_for(lock, timeout, [&] { return event_.ready != 0 || event_.special != 0; });
    if (!got) return false;
    out = event_;
    if (event_.ready == 0) out.kind = event_.special;
    exchange = exchange_;
    return true;
}

bool EventRecord::wait_any(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Taken before the source runs so that its posts count as new. An event already pending does
    // not: this waits for a further post of any sort, even one that overwrites the slot.
    const uint64_t seen = posts_;
    lock.unlock();
    ask_source();
    lock.lock();
    return posted_.wait_for(lock, timeout, [&] { return posts_ != seen; });
}

MouseMessage EventRecord::last_mouse() const {
    std::lock_guard lock(mutex_);
    return mouse_;
}

void EventRecord::clear_last_mouse() {
    std::lock_guard lock(mutex_);
    mouse_ = MouseMessage{};
}

PointerState EventRecord::query_pointer() {
    std::lock_guard lock(mutex_);
    PointerState p = pointer_;
    pointer_.right_pressed = false;
    return p;
}

void EventRecord::set_source(EventSource source) {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
}

void EventRecord::reset() {
    std::lock_guard lock(mutex_);
    event_ = PolledEvent{};
    exchange_.clear();
    mouse_ = MouseMessage{};
    pointer_ = PointerState{};
    source_ = nullptr;
    posts_ = 0;
}

EventRecord& posted_events() {
    static EventRecord record;
    return record;
}

// --- timer -----------------------------------------------------------------

struct TickTimer::State {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
};

TickTimer::~TickTimer() { stop(); }

// Restarting ends the old thread first. The thread keeps its own share of the state but only a
// reference to record, which must live until stop() returns. The first tick comes after one full
// period.
void TickTimer::start(EventRecord& record, std::chrono::milliseconds period) {
    stop();
    auto state = std::make_shared<State>();
    state->thread = std::thread([state, &record, period] {
        std::unique_lock lock(state->mutex);
        for (;;) {
            // True means stop was set; false means the period ran out and a tick is due.
            if (state->wake.wait_for(lock, period, [&] { return state->stop; })) return;
            record.post_timer();
        }
    });
    state_ = std::move(state);
}

void TickTimer::stop() {
    if (!state_) return;
    {
        std::lock_guard lock(state_->mutex);
        // Set under the mutex so the thread cannot miss it between testing the flag and going to
        // sleep. After the join no further tick can arrive, and a second stop() does nothing.
        state_->stop = true;
    }
    state_->wake.notify_all();
    if (state_->thread.joinable()) state_->thread.join();
    state_.reset();
}

bool TickTimer::running() const { return static_cast<bool>(state_); }
