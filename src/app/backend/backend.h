#pragma once

// The backend both executables share: the shared engine object, the settings
// stores, and the seventeen commands wired to the real platform services
// (X11 input and foreground window, the POSIX file system and processes).
// Creating it is the settings part of the start-up step: the settings store
// is opened and the stored terminal variant restored into the engine.
//
//     StreamLogSink log(stdout, stderr);
//     auto backend = TRY(Backend::create(log));
//     CommandOutcome outcome = backend->dispatch("get_engine_state", Json::object());
//
// The desktop shell hands engine() to the engine thread and exposes
// settings_registry() to the page's store plugin, so that the page and the
// backend share one in-memory store per file. dispatch() runs on one thread
// at a time (the shell's main thread).

#include "core/commands/command_dispatcher.h"
#include "core/engine/engine_shared.h"
#include "core/json.h"
#include "core/log_sink.h"
#include "core/result.h"
#include "core/settings/settings_registry.h"
#include "core/settings/settings_store.h"

#include <memory>
#include <string_view>

namespace kestrelon {

class Backend {
public:
    // Fails, and the application must not start, when the settings store
    // cannot be opened (no data directory can be determined).
    static Result<std::unique_ptr<Backend>> create(LogSink& log);
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // Shared with the engine thread; lives as long as anyone holds it.
    const std::shared_ptr<EngineShared>& engine() const { return engine_; }
    // The registry of open settings files (the page's store plugin opens
    // kSettingsFileName through it and gets the backend's instance).
    SettingsRegistry& settings_registry() { return *registry_; }
    // The open kestrelon-settings.json.
    const std::shared_ptr<SettingsStore>& settings() const { return settings_; }

    CommandOutcome dispatch(std::string_view name, const Json& arguments);

private:
    Backend() = default;

    std::shared_ptr<EngineShared> engine_;
    std::unique_ptr<SettingsRegistry> registry_;
    std::shared_ptr<SettingsStore> settings_;
    std::unique_ptr<CommandDispatcher> dispatcher_;
};

} // namespace kestrelon
