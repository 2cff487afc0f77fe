#include "platform/posix/thread_debounce_timer.h"

namespace kestrelon {

ThreadDebounceTimer::~ThreadDebounceTimer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void ThreadDebounceTimer::arm(std::chrono::milliseconds delay, std::function<void()> callback) {
    {
        std::lock_guard lock(mutex_);
        deadline_ = std::chrono::steady_clock::now() + delay;
        callback_ = std::move(callback);
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
}

void ThreadDebounceTimer::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!deadline_) {
            wake_.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() < *deadline_) {
            const auto deadline = *deadline_;
            wake_.wait_until(lock, deadline);
            continue;
        }
        deadline_.reset();
        std::function<void()> callback = std::move(callback_);
        callback_ = nullptr;
        // The callback runs unlocked, so that it may re-arm the timer.
        lock.unlock();
        callback();
        lock.lock();
    }
}

} // namespace kestrelon
