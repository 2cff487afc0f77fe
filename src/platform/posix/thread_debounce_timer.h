#pragma once

// A DebounceTimer with a thread of its own: arm() moves the deadline, the
// thread sleeps until it and runs the callback there. The thread starts with
// the first arm() and is joined by the destructor, after a running callback
// has finished; a pending firing is dropped.

#include "core/settings/debounce_timer.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace kestrelon {

class ThreadDebounceTimer final : public DebounceTimer {
public:
    ThreadDebounceTimer() = default;
    ~ThreadDebounceTimer() override;
    ThreadDebounceTimer(const ThreadDebounceTimer&) = delete;
    ThreadDebounceTimer& operator=(const ThreadDebounceTimer&) = delete;

    void arm(std::chrono::milliseconds delay, std::function<void()> callback) override;

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    std::function<void()> callback_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace kestrelon
