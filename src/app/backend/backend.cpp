#include "app/backend/backend.h"

#include "core/settings/settings_location.h"
#include "core/settings/terminal_variant_setting.h"
#include "platform/posix/posix_settings_file_io.h"
#include "platform/posix/system_adapter_context.h"
#include "platform/posix/thread_debounce_timer.h"
#include "platform/x11/x11_input_sink.h"
#include "platform/x11/x11_window_source.h"

#include <cstdlib>

namespace kestrelon {
namespace {

std::optional<std::string> process_environment(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

} // namespace

Backend::~Backend() = default;

Result<std::unique_ptr<Backend>> Backend::create(LogSink& log) {
    std::unique_ptr<Backend> backend(new Backend());
    backend->engine_ = std::make_shared<EngineShared>();
    backend->registry_ = std::make_unique<SettingsRegistry>(
        application_data_directory(process_environment), std::make_shared<PosixSettingsFileIo>(),
        [] { return std::make_unique<ThreadDebounceTimer>(); }, log);
    backend->settings_ = TRY(backend->registry_->open(kSettingsFileName));
    if (auto variant = restorable_terminal_variant(backend->settings_->get(kTerminalVariantKey)))
        backend->engine_->set_terminal_variant(*variant);

    SettingsRegistry* registry = backend->registry_.get();
    CommandServices services;
    services.engine = backend->engine_;
    services.open_settings = [registry] {
        return registry->open(kSettingsFileName);
    };
    services.window_source = std::make_shared<X11WindowSource>();
    // FIXME: the X11 input sink and the tool adapters are wired in next.
    services.input_sinks = []() -> Result<std::unique_ptr<InputSink>> {
        return fail("input synthesis is not available");
    };
    services.log = &log;
    backend->dispatcher_ = std::make_unique<CommandDispatcher>(std::move(services));
    return backend;
}

CommandOutcome Backend::dispatch(std::string_view name, const Json& arguments) {
    return dispatcher_->dispatch(name, arguments);
}

} // namespace kestrelon
