#pragma once

// Test doubles for the settings store: an in-memory file system whose
// writes can be made to fail, and a timer the test fires by hand.

#include "core/settings/debounce_timer.h"
#include "core/settings/settings_file_io.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kestrelon::testing {

class MemorySettingsIo final : public SettingsFileIo {
public:
    std::optional<std::string> read(const std::filesystem::path& path) override {
        auto found = files.find(path);
        if (found == files.end())
            return std::nullopt;
        return found->second;
    }
    Status write_atomically(const std::filesystem::path& path, std::string_view bytes) override {
        ++writes;
        if (write_error)
            return fail(*write_error);
        files[path] = std::string(bytes);
        return {};
    }

    std::map<std::filesystem::path, std::string> files;
    std::optional<std::string> write_error;
    int writes = 0;
};

// Shared by the timers a factory hands out, so the test can fire them.
struct ManualTimers {
    std::function<void()> pending;
    std::chrono::milliseconds last_delay{0};

    // Runs the pending callback, as if its delay had passed.
    bool fire() {
        if (!pending)
            return false;
        auto callback = std::move(pending);
        pending = nullptr;
        callback();
        return true;
    }

    DebounceTimerFactory factory() {
        return [this] {
            return std::make_unique<Timer>(*this);
        };
    }

private:
    struct Timer final : DebounceTimer {
        explicit Timer(ManualTimers& owner) : owner_(owner) {}
        void arm(std::chrono::milliseconds delay, std::function<void()> callback) override {
            owner_.last_delay = delay;
            owner_.pending = std::move(callback);
        }
        ManualTimers& owner_;
    };
};

} // namespace kestrelon::testing
