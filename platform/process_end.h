// The ends of the process that main() does not see through: exit() called by the toolkit while
// the window still runs, and a print job still in the toolkit when main() returns.
#pragma once

#include <functional>

namespace verrano {

// While one exists, an exit() called on the thread that made it (the toolkit's, when its display
// connection breaks) runs work first, then lets a running print job end, within a bound.
class AtProcessExit {
public:
    explicit AtProcessExit(std::function<void()> work);
    ~AtProcessExit();
    AtProcessExit(const AtProcessExit&) = delete;
    AtProcessExit& operator=(const AtProcessExit&) = delete;
};

// main()'s last step, with the status it returns: a print job still in the toolkit after a short
// wait would be torn down under its feet, so the process then ends at once with status.
int EndMain(int status);

} // namespace verrano
