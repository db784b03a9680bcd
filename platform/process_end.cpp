// Running the exit procedure's work when the toolkit ends the process itself, and ending the
// process without its teardown when a print job would still be inside the toolkit for it.
#include "platform/process_end.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/printer.h"

namespace verrano {

namespace {

// How long the end waits for a print job: one the print system answers ends well within it;
// one still stuck then would keep a program the user ended on screen.
constexpr int kPrintJobEndBoundMs = 2000;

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

[[noreturn]] void EndAtOnce(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

void EndPrintJobsOrEnd(int status) {
    if (!PrintJobsEnded(kPrintJobEndBoundMs)) EndAtOnce(status);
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
    // exit() tells its handlers nothing of its status; the toolkit calls it on its own only
    // when its display connection broke, with EXIT_FAILURE.
    EndPrintJobsOrEnd(EXIT_FAILURE);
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

int EndMain(int status) {
    EndPrintJobsOrEnd(status);
    return status;
}

} // namespace verrano
