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
// Other programs edit the same file (kestrelon-cli, the user's editor), so a
// save never writes the memory over the file: under the file's lock it reads
// the file again, changes only the keys this process set or removed since its
// last save, keeps every other key as the file has it, and writes the result.
// A file that cannot be read or is not a JSON object is never replaced: it is
// moved aside as `<name>.unreadable-<unix ms>` with a log line first.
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
#include <cstdint>
#include <filesystem>
#include <map>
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
    // Loads the file, after removing the temporary files a killed save left:
    // a missing file gives a store with no keys, and so does one that cannot
    // be read or is not a JSON object, once it has been moved aside. `log`
    // receives that move and automatic-save failures (nobody waits for those).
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
    // Empties the store: the next save writes only what is set after this.
    void clear();
    std::vector<std::string> keys() const;
    std::vector<Json> values() const;
    std::vector<std::pair<std::string, Json>> entries() const;
    std::size_t length() const;

    // Replaces the memory with the file's content, dropping unsaved changes.
    void reload();
    // Writes this process's changes into the file now; afterwards the memory
    // holds the file's keys as well.
    Status save();
    // Writes only when something changed since the last save (the automatic
    // save; also run when the registry closes).
    Status save_if_changed();

private:
    // A change not yet written: the new value, or none when the key was erased.
    struct PendingChange {
        std::optional<Json> value;
        std::uint64_t generation;
    };
    // The changes made since the last save, as one save takes them.
    struct Changes {
        std::map<std::string, PendingChange> keys;
        // Set by clear(): the file's keys are dropped before `keys` apply.
        std::optional<std::uint64_t> cleared;
        bool empty() const { return keys.empty() && !cleared; }
        void apply_to(Json& object) const;
    };

    // The file's object ({} when there is no file). A file that cannot be
    // read or parsed is moved aside (under the lock, which `held` says this
    // caller has) and gives nullopt; the error is set only when it could not
    // be moved.
    Result<std::optional<Json>> read_file(bool held);
    Json load();
    void record_change(const std::string& key, std::optional<Json> value);
    void schedule_autosave();
    Status write_changes(bool only_if_changed);

    const std::filesystem::path path_;
    const std::shared_ptr<SettingsFileIo> io_;
    LogSink& log_;

    // Guards data_, changes_ and generation_; never held across file access.
    mutable std::mutex data_mutex_;
    Json data_ = Json::object();
    Changes changes_;
    std::uint64_t generation_ = 0;

    // Serialises this process's writers; the file lock serialises processes.
    std::mutex save_mutex_;

    // Declared last: destroyed first, so a running automatic save finishes
    // before the members it uses go away.
    std::unique_ptr<DebounceTimer> timer_;
};

} // namespace kestrelon
