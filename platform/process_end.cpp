// Running the exit procedure's work when the toolkit ends the process itself.
#include "platform/process_end.h"

#include <cstdlib>
#include <mutex>
#include <thread>

namespace verrano {

namespace {

struct Armed {
    std::mutex mutex;
    std::function<void()> work;
    std::thread::id thread;
};

// Never destroyed: exit() destroys static objects before it reaches handlers registered earlier
// than them, and this one is read by the handler.
Armed& TheArmed() {
    static Armed* armed = new Armed;
    return *armed;
}

extern "C" void OnProcessExit() {
    std::function<void()> work;
    {
        Armed& armed = TheArmed();
        std::lock_guard lock(armed.mutex);
        // On another thread the window's objects are in use by their own; nothing is safe to do.
        if (!armed.work || armed.thread != std::this_thread::get_id()) return;
        work = std::move(armed.work);
        armed.work = nullptr;
    }
    work();
}

} // namespace

AtProcessExit::AtProcessExit(std::function<void()> work) {
    Armed& armed = TheArmed();
    static const bool registered = std::atexit(OnProcessExit) == 0;
    std::lock_guard lock(armed.mutex);
    if (!registered) return;
    armed.work = std::move(work);
    armed.thread = std::this_thread::get_id();
}

AtProcessExit::~AtProcessExit() {
    Armed& armed = TheArmed();
    std::lock_guard lock(armed.mutex);
    armed.work = nullptr;
}

} // namespace verrano
