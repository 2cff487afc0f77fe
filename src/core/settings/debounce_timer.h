#pragma once

// A one-shot timer that can be re-armed: the settings store arms it on every
// change so that the automatic save runs once, 100 ms after the last change.
// The real timer (ThreadDebounceTimer, platform/posix) fires on a thread of
// its own; tests use a manual timer and fire it themselves.

#include <chrono>
#include <functional>
#include <memory>

namespace kestrelon {

class DebounceTimer {
public:
    virtual ~DebounceTimer() = default;

    // Fires `callback` once, `delay` after the latest call to arm; an earlier
    // pending firing is dropped. The destructor waits for a running callback
    // and cancels a pending one.
    virtual void arm(std::chrono::milliseconds delay, std::function<void()> callback) = 0;
};

using DebounceTimerFactory = std::function<std::unique_ptr<DebounceTimer>()>;

} // namespace kestrelon
