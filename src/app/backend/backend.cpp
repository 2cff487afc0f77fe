#include "app/backend/backend.h"

#include "app/backend/desktop_session.h"
#include "app/backend/session_backends.h"

#include "core/dictation/sidecar_check.h"
#include "core/settings/active_profile_setting.h"
#include "core/settings/input_tuning_setting.h"
#include "core/settings/settings_location.h"
#include "core/settings/terminal_variant_setting.h"
#include "platform/posix/executable_directory.h"
#include "platform/posix/posix_process_launcher.h"
#include "platform/posix/posix_settings_file_io.h"
#include "platform/posix/posix_speech_sidecar.h"
#include "platform/posix/process_environment.h"
#include "platform/posix/system_adapter_context.h"
#include "platform/posix/thread_debounce_timer.h"

#include <cstdlib>

namespace kestrelon {
namespace {

std::shared_ptr<DictationService> make_dictation_service(Backend& backend, LogSink& log,
                                                         BackendOptions options) {
    auto sidecar = speech_sidecar_path();
    DictationServiceParts parts;
    parts.launcher = std::make_shared<PosixSpeechSidecarLauncher>(sidecar.value_or(""));
    // The engine choice as stored when the app started.
    parts.check_capability = [sidecar, options = backend.speech_options()] {
        if (!sidecar)
            return DictationCapability{false, sidecar.error()};
        PosixProcessLauncher processes;
        return check_speech_sidecar(processes, *sidecar, options);
    };
    parts.options = [&backend] {
        return backend.speech_options();
    };
    parts.check_at_start = options.check_dictation_at_start;
    parts.emit = [events = std::move(options.dictation_events)](const Json& payload) {
        if (events)
            events(payload);
    };
    parts.log = &log;
    return std::make_shared<DictationService>(std::move(parts));
}

} // namespace

Result<std::string> speech_sidecar_path() {
    return TRY(executable_directory()) + "/" + std::string(kSpeechSidecarName);
}

Backend::~Backend() = default;

Result<SpeechOptions> Backend::speech_options() {
    auto store =
        TRY(with_context(registry_->open(kSettingsFileName), "Could not open Kestrelon settings"));
    return speech_options_from_settings(store->get(kSpeechSettingsKey));
}

DictationCapability Backend::dictation_capability() {
    return dictation_->capability();
}

Result<std::unique_ptr<Backend>> Backend::create(LogSink& log, BackendOptions options) {
    std::unique_ptr<Backend> backend(new Backend());
    backend->engine_ = std::make_shared<EngineShared>();
    backend->registry_ = std::make_unique<SettingsRegistry>(
        application_data_directory(process_environment), std::make_shared<PosixSettingsFileIo>(),
        [] { return std::make_unique<ThreadDebounceTimer>(); }, log);
    backend->settings_ = TRY(backend->registry_->open(kSettingsFileName));
    if (auto variant = restorable_terminal_variant(backend->settings_->get(kTerminalVariantKey)))
        backend->engine_->set_terminal_variant(*variant);
    if (auto profile = restorable_profile(backend->settings_->get(kActiveProfileKey)))
        backend->engine_->set_active_profile(*profile);
    backend->engine_->set_input_tuning(restorable_input_tuning(
        backend->settings_->get(kStickDeadzoneKey), backend->settings_->get(kTriggerThresholdKey)));

    SettingsRegistry* registry = backend->registry_.get();
    CommandServices services;
    services.engine = backend->engine_;
    services.open_settings = [registry] {
        return registry->open(kSettingsFileName);
    };
    SessionFacts facts =
        options.session_facts ? std::move(*options.session_facts) : probe_session_facts();
    facts.gnome_internal_input = opted_in_to_gnome_internal_input(*backend->settings_);
    backend->session_ = std::make_unique<SessionBackends>(open_session_backends(
        std::move(facts),
        SessionOptions{
            .data_folder =
                application_data_directory(process_environment).value_or(std::filesystem::path()),
            .consent_wait =
                options.consent_asked_by_window ? ConsentWait::No : ConsentWait::AskAndWait,
            .log = &log}));
    services.window_source = backend->session_->window_source;
    services.input_sinks = backend->session_->input_sinks;
    services.clipboards = backend->session_->clipboards;
    services.adapters = make_system_adapter_context();
    services.log = &log;
    backend->dictation_ = make_dictation_service(*backend, log, std::move(options));
    services.dictation = backend->dictation_;
    backend->dispatcher_ = std::make_unique<CommandDispatcher>(std::move(services));
    return backend;
}

CommandOutcome Backend::dispatch(std::string_view name, const Json& arguments) {
    return dispatcher_->dispatch(name, arguments);
}

Status Backend::set_input_tuning(const Json& arguments) {
    const InputTuning tuning = TRY(store_input_tuning(arguments, *settings_));
    engine_->set_input_tuning(tuning);
    return {};
}

} // namespace kestrelon
