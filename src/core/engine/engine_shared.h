#pragma once

// The one object through which the engine thread and the command handlers
// meet. Two independent locks: the engine lock guards the settings, the
// controller lock guards the published controller-state record and its JSON
// text. Nobody holds both, and each is held only for a copy, an assignment, a
// swap or handing the text to its listener.
//
// The controller record is published every tick but changes seldom: its JSON
// text is written once per changed record, so that the many readers of an
// unchanged record (the page polls 60 times a second) share one text.

#include "core/engine/controller_state.h"
#include "core/json.h"
#include "core/settings/input_tuning_setting.h"
#include "core/vocabulary.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace kestrelon {

inline constexpr std::string_view kChosenByHandText = "Chosen by hand";

struct EngineSettings {
    std::array<bool, kAllProfiles.size()> optimized{}; // no entry means native
    Profile active_profile = Profile::Claude;
    TerminalVariant terminal_variant = TerminalVariant::Unknown;
    InputTuning tuning;
    bool enabled = true;
    // The app's own window has the focus: a press there would drive the app
    // itself (its focused button, its dialogs), so the engine only previews.
    bool preview = false;
    // Why the profile is the active one (ControllerState::profile_reason),
    // shared so that the copy every tick makes is cheap.
    std::shared_ptr<const std::string> profile_reason = std::make_shared<const std::string>();
    // How many times a profile was chosen by hand; the focused-tool
    // follower compares it to see a choice it must not overrule.
    std::uint64_t hand_choices = 0;

    bool is_optimized(Profile profile) const {
        return optimized[static_cast<std::size_t>(profile)];
    }
    AdapterMode adapter_mode(Profile profile) const {
        return is_optimized(profile) ? AdapterMode::Optimized : AdapterMode::Native;
    }
};

struct EngineState {
    bool enabled = true;
    Profile active_profile = Profile::Claude;
    AdapterMode active_adapter_mode = AdapterMode::Native;
    TerminalVariant terminal_variant = TerminalVariant::Unknown;
};

EngineState engine_state_of(const EngineSettings& settings);

// JSON keys in order: enabled, activeProfile, activeAdapterMode,
// terminalVariant, availableProfiles.
Json to_json(const EngineState& state);

class EngineShared {
public:
    EngineShared();
    EngineState read_engine_state() const;
    // A choice by hand (the picker, L2+Start, the command line).
    EngineState set_active_profile(Profile profile);
    // The focused-tool follower's choice, made only when no choice by hand
    // came after the follower last read hand_choices(): false then, and
    // nothing changes.
    bool follow_profile(Profile profile, std::string reason, std::uint64_t hand_choices_seen);
    std::uint64_t hand_choices() const;
    EngineState set_terminal_variant(TerminalVariant variant);
    EngineState set_enabled(bool enabled);
    void set_input_tuning(InputTuning tuning);
    void set_adapter_mode(Profile profile, AdapterMode mode);
    // Whether the app's own window is the foreground window (see
    // EngineSettings::preview); set by the shell as its focus changes.
    void set_preview(bool preview);
    EngineSettings snapshot_settings() const;

    ControllerState read_controller_state() const;
    // The published record as compact JSON text (to_json's order).
    std::shared_ptr<const std::string> read_controller_state_text() const;
    void publish_controller_state(ControllerState state);
    // `listener` receives the current text now and every changed record's
    // text after, on the publishing thread, under the controller lock: it
    // must be quick and must not call back into this object.
    void follow_controller_state_text(std::function<void(const std::string&)> listener);

private:
    mutable std::mutex engine_mutex_;
    EngineSettings settings_;
    mutable std::mutex controller_mutex_;
    ControllerState controller_state_;
    std::shared_ptr<const std::string> controller_state_text_;
    std::function<void(const std::string&)> text_listener_;
};

} // namespace kestrelon
