#pragma once

// One settings file in memory: a JSON object of keys the backend and the
// desktop page share. Every opener in the process gets the same instance
// (SettingsRegistry), so a key set by one is seen by the others at once.
// Each change re-arms the automatic save, which writes the file 100 ms after
// the last change; save() writes it now.
//
//     auto store = TRY(registry.open(kSettingsFileName));
//     store->set("terminalVariant", "zsh");
//     TRY(store->save());
//
// All operations are thread-safe: the page's calls, the backend's calls and
// the automatic save on the timer's thread may meet.

#include "core/json.h"
#include "core/log_sink.h"
#include "core/result.h"
#include "core/settings/debounce_timer.h"
#include "core/settings/settings_file_io.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrelon {

inline constexpr std::chrono::milliseconds kSettingsAutosaveDelay{100};

class SettingsStore {
public:
    // Loads the file: a missing or unreadable file, or one that is not a JSON
    // object, gives a store with no keys. `log` receives automatic-save
    // failures (nobody waits for those).
    SettingsStore(std::filesystem::path path, std::shared_ptr<SettingsFileIo> io,
                  std::unique_ptr<DebounceTimer> timer, LogSink& log);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    const std::filesystem::path& path() const { return path_; }

    void set(const std::string& key, Json value);
    std::optional<Json> get(std::string_view key) const;
    bool has(std::string_view key) const;
    // Removes the key; false when it was absent (nothing changes then).
    bool erase(std::string_view key);
    void clear();
    std::vector<std::string> keys() const;
    std::vector<Json> values() const;
    std::vector<std::pair<std::string, Json>> entries() const;
    std::size_t length() const;

    // Replaces the memory with the file's content, dropping unsaved changes.
    void reload();
    // Writes the whole object to the file now.
    Status save();
    // Writes only when something changed since the last save (the automatic
    // save; also run when the registry closes).
    Status save_if_changed();

private:
    Json load() const;
    void mark_changed();
    void schedule_autosave();
    Status write_snapshot(bool only_if_changed);

    const std::filesystem::path path_;
    const std::shared_ptr<SettingsFileIo> io_;
    LogSink& log_;

    // Guards data_ and generation_; never held across file access.
    mutable std::mutex data_mutex_;
    Json data_ = Json::object();
    // Counts changes; saved_generation_ is the generation last written.
    std::uint64_t generation_ = 0;
    std::uint64_t saved_generation_ = 0;

    // Serialises writers, so that a later save always writes later content.
    std::mutex save_mutex_;

    // Declared last: destroyed first, so a running automatic save finishes
    // before the members it uses go away.
    std::unique_ptr<DebounceTimer> timer_;
};

} // namespace kestrelon
