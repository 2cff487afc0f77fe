#pragma once

// The backend both executables share: the shared engine object, the settings
// stores, and the seventeen commands wired to the real platform services
// (keys, mouse and the foreground window through the path the session
// offers, the POSIX file system and processes).
// Creating it is the settings part of the start-up step: the settings store
// is opened and the stored terminal variant, profile and input tuning
// restored into the engine.
//
//     StreamLogSink log(stdout, stderr);
//     auto backend = TRY(Backend::create(log));
//     CommandOutcome outcome = backend->dispatch("get_engine_state", Json::object());
//
// The desktop shell hands engine() to the engine thread and exposes
// settings_registry() to the page's store plugin, so that the page and the
// backend share one in-memory store per file. dispatch() runs on one thread
// at a time (the shell's main thread).
//
// The dictation commands run the speech sidecar beside the executable
// (kestrelon-stt). Whether it can run is checked once, on a thread of its
// own, as the backend is created; each line the sidecar writes goes to the
// `dictation_events` sink, on the sidecar's reader thread.

#include "core/commands/command_dispatcher.h"
#include "core/dictation/dictation_service.h"
#include "core/engine/engine_shared.h"
#include "core/input/input_sink.h"
#include "core/json.h"
#include "core/log_sink.h"
#include "core/result.h"
#include "core/settings/settings_registry.h"
#include "core/settings/settings_store.h"
#include "core/system/session_facts.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

struct BackendOptions {
    // Receives one `dictation:message` payload; must only hand it over.
    std::function<void(const Json& payload)> dictation_events;
    // Check whether dictation can run as the backend is created (the app),
    // or only when a command asks (a one-shot command-line run).
    bool check_dictation_at_start = true;
    // The session to choose the output path and window source for; nullopt:
    // this process's (its environment and its Wayland compositor).
    std::optional<SessionFacts> session_facts;
    // The app's window asks the desktop's leave to send keys (GNOME's portal
    // dialog) and says why first; a one-shot command-line run asks when a
    // command first sends a key, and waits for the answer.
    bool consent_asked_by_window = true;
};

struct SessionBackends;

// The speech sidecar's path: kestrelon-stt beside the running executable.
Result<std::string> speech_sidecar_path();

class Backend {
public:
    // Fails, and the application must not start, when the settings store
    // cannot be opened (no data directory can be determined).
    static Result<std::unique_ptr<Backend>> create(LogSink& log, BackendOptions options = {});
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

    // The page's {stickDeadzone, triggerThreshold}: stored in the settings
    // file, then handed to the engine.
    Status set_input_tuning(const Json& arguments);

    // The speech engine the settings choose, as the sidecar is told.
    Result<SpeechOptions> speech_options();
    // Whether dictation can run, and why not (waits for the check at start).
    DictationCapability dictation_capability();

    // The output path and window source chosen for the session, with what
    // they were chosen from; the engine thread takes its sinks from here.
    const SessionBackends& session() const { return *session_; }

private:
    Backend() = default;

    std::shared_ptr<EngineShared> engine_;
    std::unique_ptr<SettingsRegistry> registry_;
    std::shared_ptr<SettingsStore> settings_;
    std::shared_ptr<DictationService> dictation_;
    std::unique_ptr<SessionBackends> session_;
    std::unique_ptr<CommandDispatcher> dispatcher_;
};

} // namespace kestrelon
