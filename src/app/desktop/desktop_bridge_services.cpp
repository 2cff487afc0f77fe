#include "app/desktop/desktop_bridge_services.h"

#include "app/backend/session_backends.h"
#include "app/desktop/host_configuration.h"
#include "app/desktop/microphone_test_run.h"
#include "app/desktop/os_facts.h"
#include "app/desktop/window_queries.h"
#include "core/bridge/bridge_permissions.h"
#include "platform/gtk/default_handler.h"
#include "platform/gtk/sidecar_process.h"
#include "platform/secret/gemini_key_store.h"

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace kestrelon {
namespace {

Json app_facts() {
    return Json{
        {"identifier", host::kIdentifier},
        {"version", host::kVersion},
        {"name", host::kProductName},
        {"bundle_type", nullptr},
        {"shell_version", std::to_string(webkit_get_major_version()) + "." +
                              std::to_string(webkit_get_minor_version()) + "." +
                              std::to_string(webkit_get_micro_version())},
    };
}

Json sidecar_json(const SidecarOutput& output) {
    return Json{
        {"code", output.code ? Json(*output.code) : Json(nullptr)},
        {"signal", output.signal ? Json(*output.signal) : Json(nullptr)},
        {"stdout", output.stdout_text},
        {"stderr", output.stderr_text},
    };
}

void answer_status(const BridgeAnswer& answer, const Status& status) {
    answer(status ? Result<Json>(Json(nullptr)) : fail(status.error()));
}

void execute_sidecar(const std::vector<std::string>& arguments, BridgeAnswer answer) {
    auto directory = executable_directory();
    if (!directory)
        return answer(fail(directory.error()));
    // A sidecar named "binaries/<name>" ships as <name> beside the executable.
    std::string name(kSpeechSidecar.substr(kSpeechSidecar.rfind('/') + 1));
    run_sidecar(*directory + "/" + name, arguments, [answer](Result<SidecarOutput> output) {
        answer(output ? Result<Json>(sidecar_json(*output)) : fail(output.error()));
    });
}

void add_backend_services(BridgeServices& services, Backend& backend) {
    services.dispatch = [&backend](std::string_view name, const Json& arguments) {
        return backend.dispatch(name, arguments);
    };
    services.set_input_tuning = [&backend](const Json& arguments) {
        return backend.set_input_tuning(arguments);
    };
    services.open_store = [&backend](std::string_view file_name) {
        return backend.settings_registry().open(file_name);
    };
    services.execute_sidecar = execute_sidecar;
    services.test_microphone = [&backend](BridgeAnswer answer) {
        run_microphone_test(backend, std::move(answer));
    };
    services.dictation_capability = [&backend] {
        return backend.dictation_capability();
    };
    services.input_consent = [consent = backend.session().input_consent] {
        return input_consent_json(consent ? consent->consent()
                                          : InputConsent{InputConsentState::Allowed, ""});
    };
    services.ask_input_consent = [consent = backend.session().input_consent] {
        if (consent)
            consent->ask();
    };
}

void add_gemini_key_services(BridgeServices& services) {
    services.store_gemini_key = [](const std::string& key, BridgeAnswer answer) {
        store_gemini_key(key, [answer](Status done) { answer_status(answer, done); });
    };
    services.read_gemini_key = [](BridgeAnswer answer) {
        read_gemini_key([answer](Result<std::optional<std::string>> key) {
            if (!key)
                return answer(fail(key.error()));
            answer(*key ? Json(**key) : Json(nullptr));
        });
    };
    services.delete_gemini_key = [](BridgeAnswer answer) {
        delete_gemini_key([answer](Status done) { answer_status(answer, done); });
    };
}

void add_desktop_services(BridgeServices& services, MainWindow& window, AutostartEntry& autostart) {
    services.open_link = [](const std::string& link) {
        return open_with_default_handler(link);
    };
    services.query_window = [&window](std::string_view operation) {
        return query_main_window(window.window(), operation);
    };
    services.start_window_drag = [&window] {
        return window.begin_move_drag();
    };
    services.set_autostart = [&autostart](bool enabled) {
        return enabled ? autostart.enable() : autostart.disable();
    };
    services.autostart_enabled = [&autostart] {
        return autostart.enabled();
    };
}

} // namespace

BridgeServices desktop_bridge_services(Backend& backend, MainWindow& window,
                                       AutostartEntry& autostart, LogSink& log) {
    BridgeServices services;
    services.log_page_error = [&log](std::string_view line) {
        log.error(line);
    };
    add_backend_services(services, backend);
    add_gemini_key_services(services);
    add_desktop_services(services, window, autostart);
    services.os_facts = os_facts();
    services.app_facts = app_facts();
    return services;
}

} // namespace kestrelon
