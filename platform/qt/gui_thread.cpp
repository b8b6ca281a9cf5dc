#include "platform/qt/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

std::mutex g_mutex;
QObject* g_context = nullptr;  // lives on the Qt thread while the door is open

// The end of one waited call: set when the queued function has run, or
// when it was dropped unrun (its last copy is destroyed either way).
struct CallState {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    bool ran = false;
};
struct CallDone {
    explicit CallDone(std::shared_ptr<CallState> s) : state(std::move(s)) {}
    CallDone(const CallDone&) = delete;
    CallDone& operator=(const CallDone&) = delete;
    std::shared_ptr<CallState> state;
    ~CallDone() {
        {
            std::lock_guard lock(state->mutex);
            state->done = true;
        }
        state->done_cv.notify_all();
    }
};

// Queues fn for the context under the door's lock; false when closed.
bool queue(std::function<void()> fn) {
    std::lock_guard lock(g_mutex);
    if (g_context == nullptr) return false;
    QMetaObject::invokeMethod(g_context, std::move(fn), Qt::QueuedConnection);
    return true;
}

}  // namespace

void gui_thread_open() {
    std::lock_guard lock(g_mutex);
    if (g_context == nullptr) g_context = new QObject(QCoreApplication::instance());
}

void gui_thread_close() {
    QObject* context = nullptr;
    {
        std::lock_guard lock(g_mutex);
        context = g_context;
        g_context = nullptr;
    }
    // Deleting the context drops what is still queued for it; each dropped
    // call lets its caller go.
    delete context;
}

bool on_gui_thread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

bool run_on_gui(const std::function<void()>& fn) {
    if (on_gui_thread()) {
        fn();
        return true;
    }
    auto state = std::make_shared<CallState>();
    {
        auto done = std::make_shared<CallDone>(state);
        if (!queue([done, &fn] {
                fn();
                std::lock_guard lock(done->state->mutex);
                done->state->ran = true;
            }))
            return false;
    }
    std::unique_lock lock(state->mutex);
    state->done_cv.wait(lock, [&] { return state->done; });
    return state->ran;
}

void post_to_gui(std::function<void()> fn) {
    if (on_gui_thread()) {
        fn();
        return;
    }
    queue(std::move(fn));
}
