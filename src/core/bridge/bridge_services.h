#pragma once

// What the bridge reaches beyond itself; the desktop shell wires the real
// backend and platform in, tests wire fakes.

#include "core/bridge/bridge_answer.h"
#include "core/commands/command_dispatcher.h"
#include "core/dictation/sidecar_check.h"
#include "core/json.h"
#include "core/result.h"
#include "core/settings/settings_store.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

struct BridgeServices {
    std::function<CommandOutcome(std::string_view name, const Json& arguments)> dispatch;
    // The shared in-memory store of a settings file in the app's data folder.
    std::function<Result<std::shared_ptr<SettingsStore>>(std::string_view file_name)> open_store;
    std::function<Status(const std::string& link)> open_link;
    // Runs the speech-to-text sidecar; answers {code, signal, stdout, stderr}.
    std::function<void(const std::vector<std::string>& arguments, BridgeAnswer answer)>
        execute_sidecar;
    // Records a few seconds from the microphone with the chosen speech
    // engine; answers {text, peak, rms}.
    std::function<void(BridgeAnswer answer)> test_microphone;
    // Whether dictation can run here and, when not, why: the answer of the
    // check made as the backend started.
    std::function<DictationCapability()> dictation_capability;
    // Whether the desktop lets Kestrelon send keys: input_consent_json's
    // {state, text} ("allowed" where no dialog asks), and the dialog opened
    // (again) on the page's request.
    std::function<Json()> input_consent;
    std::function<void()> ask_input_consent;
    std::function<void(const std::string& key, BridgeAnswer answer)> store_gemini_key;
    std::function<void(BridgeAnswer answer)> read_gemini_key;
    std::function<void(BridgeAnswer answer)> delete_gemini_key;
    // Writes one line of the page's console errors into the app's log.
    std::function<void(std::string_view line)> log_page_error;
    // Delivers an event to the page's listeners.
    std::function<void(std::string_view event, const Json& payload)> emit;
    // Read-only queries of the main window ("plugin:window|title" and so on);
    // fails for the queries it does not serve.
    std::function<Result<Json>(std::string_view operation)> query_window;
    // Hands the main window to the window manager's interactive move (the
    // title bar's drag region); the only window change the page may ask for.
    std::function<Status()> start_window_drag;
    // The Settings dialog's Stick Deadzone and Trigger Threshold: checked,
    // stored in the settings file and handed to the engine.
    std::function<Status(const Json& arguments)> set_input_tuning;
    // The desktop's autostart entry: written (true) or removed (false).
    std::function<Status(bool enabled)> set_autostart;
    std::function<bool()> autostart_enabled;
    // {platform, os_type, family, version, locale, exe_extension}
    Json os_facts;
    // The application's identity for "plugin:app|..."; and the web engine's version.
    Json app_facts;
};

} // namespace kestrelon
