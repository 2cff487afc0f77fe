#pragma once

// Test doubles for the settings store: an in-memory file system whose
// operations can be made to fail and that records what ran under the lock,
// and a timer the test fires by hand.

#include "core/settings/debounce_timer.h"
#include "core/settings/settings_file_io.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrelon::testing {

class MemorySettingsIo final : public SettingsFileIo {
public:
    Result<std::optional<std::string>> read(const std::filesystem::path& path) override {
        if (on_read)
            on_read();
        if (auto bad = unreadable.find(path); bad != unreadable.end())
            return fail(bad->second);
        auto found = files.find(path);
        if (found == files.end())
            return std::nullopt;
        return std::optional(found->second);
    }
    Status write_atomically(const std::filesystem::path& path, std::string_view bytes) override {
        ++writes;
        if (!locked)
            ++writes_without_lock;
        if (write_error)
            return fail(*write_error);
        files[path] = std::string(bytes);
        return {};
    }
    // The copy is named after a fixed time; what it holds is the file's bytes,
    // or the reason it could not be read.
    Result<std::filesystem::path> move_aside(const std::filesystem::path& path) override {
        if (move_error)
            return fail(*move_error);
        std::filesystem::path aside = path;
        aside += ".unreadable-" + std::to_string(kAsideTime);
        if (auto bad = unreadable.extract(path))
            files[aside] = bad.mapped();
        else if (auto file = files.extract(path))
            files[aside] = file.mapped();
        return aside;
    }
    Result<std::unique_ptr<SettingsFileLock>> lock(const std::filesystem::path&) override {
        if (lock_error)
            return fail(*lock_error);
        return std::unique_ptr<SettingsFileLock>(std::make_unique<Lock>(locked));
    }
    void remove_stale_temporaries(const std::filesystem::path& path) override {
        stale_sweeps.push_back(path);
    }

    static constexpr std::uint64_t kAsideTime = 1'700'000'000'000;

    std::map<std::filesystem::path, std::string> files;
    // Paths that exist but cannot be read, with the reason.
    std::map<std::filesystem::path, std::string> unreadable;
    std::optional<std::string> write_error;
    std::optional<std::string> move_error;
    std::optional<std::string> lock_error;
    // Runs at every read: a test edits the file there as another program would.
    std::function<void()> on_read;
    int writes = 0;
    int writes_without_lock = 0;
    bool locked = false;
    std::vector<std::filesystem::path> stale_sweeps;

private:
    struct Lock final : SettingsFileLock {
        explicit Lock(bool& held) : held_(held) { held_ = true; }
        ~Lock() override { held_ = false; }
        bool& held_;
    };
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
