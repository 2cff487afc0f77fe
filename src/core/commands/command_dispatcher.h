#pragma once

// The seventeen commands the web UI calls, behind one entry point shared by
// the desktop shell's bridge, kestrelon-cli and the tests.
//
//     CommandOutcome outcome = dispatcher.dispatch("set_active_profile",
//                                                  Json{{"profileId", "gemini"}});

#include "core/adapters/adapter_context.h"
#include "core/commands/direct_input.h"
#include "core/dictation/dictation_service.h"
#include "core/engine/engine_shared.h"
#include "core/input/input_sink.h"
#include "core/json.h"
#include "core/log_sink.h"
#include "core/result.h"
#include "core/settings/settings_store.h"
#include "core/window/window_context.h"

#include <functional>
#include <memory>
#include <span>
#include <string_view>

namespace kestrelon {

struct CommandOutcome {
    enum class Kind {
        Ok,         // value is the command's JSON result
        Failed,     // value is the command's error text as a JSON string
        ShellError, // no such command, missing or ill-typed argument, arguments
                    // not an object: value is the shell's error text; nothing ran
    };
    Kind kind = Kind::Ok;
    Json value;
};

// What the command handlers work with; the composition root wires the real
// platform in, tests and the fuzzer wire fakes.
struct CommandServices {
    std::shared_ptr<EngineShared> engine;
    // Opens the shared kestrelon-settings.json store.
    std::function<Result<std::shared_ptr<SettingsStore>>()> open_settings;
    std::shared_ptr<WindowContextSource> window_source;
    // Opens a new input sink for each direct input command.
    InputSinkFactory input_sinks;
    // Opens the clipboard that pastes text the layout cannot type; empty
    // where every character can be typed (X11, wlroots) or none exists.
    ClipboardFactory clipboards;
    // The tool adapters' environment, files, processes and clock.
    AdapterContext adapters;
    // The speech service behind the dictation commands; without one,
    // dictation is unavailable.
    std::shared_ptr<DictationService> dictation;
    // Receives the handlers' log lines (standard output in the app).
    LogSink* log = nullptr;
};

class CommandDispatcher {
public:
    explicit CommandDispatcher(CommandServices services);

    // Runs the named command (exact, case-sensitive name) with its argument
    // object. Unknown names and bad arguments are a ShellError and run
    // nothing.
    CommandOutcome dispatch(std::string_view name, const Json& arguments);

    // The seventeen command names in the order they are declared.
    static std::span<const std::string_view> command_names();

private:
    CommandServices services_;
    DirectInput direct_input_;
};

} // namespace kestrelon
