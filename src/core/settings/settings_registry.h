#pragma once

// The open settings stores of the process, one per file: an open that names
// a file already open returns the same instance, so the backend and the
// desktop page's store share their keys without going through the disk.
//
//     SettingsRegistry registry(data_directory, io, make_timer, log);
//     auto store = TRY(registry.open(kSettingsFileName));

#include "core/log_sink.h"
#include "core/result.h"
#include "core/settings/debounce_timer.h"
#include "core/settings/settings_file_io.h"
#include "core/settings/settings_store.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

namespace kestrelon {

inline constexpr std::string_view kSettingsFileName = "kestrelon-settings.json";
inline constexpr std::string_view kTerminalVariantKey = "terminalVariant";

class SettingsRegistry {
public:
    // `data_directory` is the application's data directory, or the reason it
    // could not be determined (every open then fails with that reason).
    SettingsRegistry(Result<std::filesystem::path> data_directory,
                     std::shared_ptr<SettingsFileIo> io, DebounceTimerFactory make_timer,
                     LogSink& log);
    // Writes the changes an automatic save has not written yet.
    ~SettingsRegistry();
    SettingsRegistry(const SettingsRegistry&) = delete;
    SettingsRegistry& operator=(const SettingsRegistry&) = delete;

    // The shared store of `file_name` inside the data directory, loading it
    // on the first open.
    Result<std::shared_ptr<SettingsStore>> open(std::string_view file_name);

private:
    const Result<std::filesystem::path> data_directory_;
    const std::shared_ptr<SettingsFileIo> io_;
    const DebounceTimerFactory make_timer_;
    LogSink& log_;
    std::mutex mutex_;
    std::map<std::filesystem::path, std::shared_ptr<SettingsStore>> stores_;
};

} // namespace kestrelon
