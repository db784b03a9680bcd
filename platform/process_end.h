// An end of the process that main() does not see through: exit() called by the toolkit while the
// window still runs.
#pragma once

#include <functional>

namespace verrano {

// While one exists, an exit() called on the thread that made it (the toolkit's, when its display
// connection breaks) runs work first.
class AtProcessExit {
public:
    explicit AtProcessExit(std::function<void()> work);
    ~AtProcessExit();
    AtProcessExit(const AtProcessExit&) = delete;
    AtProcessExit& operator=(const AtProcessExit&) = delete;
};

} // namespace verrano
