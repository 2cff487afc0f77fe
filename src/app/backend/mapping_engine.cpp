#include "app/backend/mapping_engine.h"

#include "core/engine/engine_tick.h"
#include "platform/sdl/sdl_controller_library.h"
#include "platform/sdl/sdl_virtual_pad.h"
#include "platform/x11/x11_input_sink.h"

#include <pthread.h>

#include <chrono>
#include <string>
#include <system_error>
#include <thread>

namespace kestrelon {
namespace {

// Linux keeps 15 bytes of a thread's name; tools show this prefix.
constexpr std::size_t kKernelThreadNameLimit = 15;

ControllerLibraryFactory sdl_library_factory() {
    return []() -> Result<std::unique_ptr<ControllerLibrary>> {
        auto library = TRY(SdlControllerLibrary::create());
        return std::unique_ptr<ControllerLibrary>(std::move(library));
    };
}

MonotonicTime monotonic_now() {
    return std::chrono::duration_cast<MonotonicTime>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void log_found_controllers(ControllerLibrary& library, LogSink& log) {
    for (const ConnectedController& controller : library.controllers()) {
        log.info("🎮 Found gamepad at startup: " + controller.debug_id + " - " + controller.name +
                 " (connected: " + (controller.connected ? "true" : "false") + ")");
    }
}

} // namespace

Result<std::unique_ptr<MappingEngine>> start_mapping_engine(std::shared_ptr<EngineShared> shared,
                                                            std::shared_ptr<LogSink> log,
                                                            MappingEngineOptions options) {
    if (!options.controller_library)
        options.controller_library = sdl_library_factory();
    if (!options.sink_factory)
        options.sink_factory = x11_input_sink_factory();
    if (!options.pad_factory)
        options.pad_factory = sdl_virtual_pad_factory();

    auto engine = std::unique_ptr<MappingEngine>(new MappingEngine());
    auto library = options.controller_library();
    if (!library) {
        log->error("🎮 Failed to initialise the controller library, mapping engine disabled: " +
                   library.error());
        return engine;
    }
    log->info("🎮 Controller library initialised successfully");
    log_found_controllers(**library, *log);
    try {
        engine->thread_ = std::thread(&MappingEngine::run, engine.get(), std::move(*library),
                                      std::move(shared), std::move(log), std::move(options));
    } catch (const std::system_error&) {
        return fail(std::string(kSpawnFailureText));
    }
    return engine;
}

MappingEngine::~MappingEngine() {
    if (!thread_.joinable())
        return;
    stop_requested_ = true;
    thread_.join();
}

void MappingEngine::run(std::unique_ptr<ControllerLibrary> library,
                        std::shared_ptr<EngineShared> shared, std::shared_ptr<LogSink> log,
                        MappingEngineOptions options) {
    std::string name(kMappingEngineThreadName.substr(0, kKernelThreadNameLimit));
    pthread_setname_np(pthread_self(), name.c_str());
    // The tick owns the keyboard holder, so the synthesiser lives and dies
    // on this thread, before the library it may still be reading.
    // Its own window source, used only by this thread and only for
    // bindings with Alt around a character (terminal_alt_rule.h).
    std::unique_ptr<WindowContextSource> windows =
        options.terminal_windows ? options.terminal_windows() : nullptr;
    EngineTick engine(*library, *shared, std::move(options.sink_factory), *log);
    if (windows) {
        engine.set_foreground_executable([&windows]() -> std::optional<std::string> {
            std::optional<ForegroundWindow> window = windows->foreground_window();
            return window ? window->executable_name : std::nullopt;
        });
    }
    // Declared after the tick, so the pad is unplugged before anything the
    // tick reads goes away.
    AutomationPad pad(std::move(options.pad_factory));
    while (!stop_requested_) {
        if (options.pad_mailbox)
            options.pad_mailbox->serve(pad);
        engine.tick(monotonic_now());
        std::this_thread::sleep_for(engine.sleep_after_tick());
    }
}

} // namespace kestrelon
