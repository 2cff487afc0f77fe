#pragma once

// The controller-state record the engine publishes every tick and the UI
// polls, and the action events it carries.

#include "core/json.h"
#include "core/vocabulary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrelon {

inline constexpr std::string_view kNoControllerName = "No controller";

struct ActionEvent {
    std::uint64_t sequence = 0;
    SemanticAction action = SemanticAction::LayerShift;
    bool available = false;
    std::optional<std::string> unavailable_reason;
    Profile profile = Profile::Claude;
    AdapterMode adapter_mode = AdapterMode::Native;
    Layer layer = Layer::Base;

    bool operator==(const ActionEvent&) const = default;
};

struct ControllerState {
    bool connected = false;
    std::string name{kNoControllerName};
    std::optional<std::uint8_t> battery;
    std::unordered_map<std::string, bool> buttons;
    std::unordered_map<std::string, float> axes;
    bool layer_active = false;
    float interrupt_hold_progress = 0.0f;
    std::uint64_t action_sequence = 0;
    std::optional<std::string> last_action;
    bool last_action_available = false;
    std::optional<std::string> last_action_unavailable_reason;
    std::vector<ActionEvent> action_events;
    // The engine runs but sends nothing: the app's own window has the focus.
    bool preview = false;
    // The engine's profile, and why it is that one: "Chosen by hand",
    // "Following: Codex in xterm", or empty before either happened.
    Profile active_profile = Profile::Claude;
    std::string profile_reason;

    bool operator==(const ControllerState&) const = default;
};

// JSON in the record's key order: sequence, semanticAction, available,
// unavailableReason, profile, adapterMode, layer.
Json to_json(const ActionEvent& event);

// JSON in the record's key order (connected ... action_events, preview,
// active_profile, profile_reason); numbers that
// are not finite are written as null.
Json to_json(const ControllerState& state);

} // namespace kestrelon
