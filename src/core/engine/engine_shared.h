#pragma once

// The one object through which the engine thread and the command handlers
// meet. Two independent locks: the engine lock guards the settings, the
// controller lock guards the published controller-state record. Nobody holds
// both, and each is held only for a copy, an assignment or a swap.

#include "core/engine/controller_state.h"
#include "core/json.h"
#include "core/vocabulary.h"

#include <array>
#include <mutex>
#include <string_view>

namespace kestrelon {

struct EngineSettings {
    std::array<bool, kAllProfiles.size()> optimized{}; // no entry means native
    Profile active_profile = Profile::Claude;
    TerminalVariant terminal_variant = TerminalVariant::Unknown;
    bool enabled = true;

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
    EngineState read_engine_state() const;
    EngineState set_active_profile(Profile profile);
    EngineState set_terminal_variant(TerminalVariant variant);
    EngineState set_enabled(bool enabled);
    void set_adapter_mode(Profile profile, AdapterMode mode);
    EngineSettings snapshot_settings() const;

    ControllerState read_controller_state() const;
    void publish_controller_state(ControllerState state);

private:
    mutable std::mutex engine_mutex_;
    EngineSettings settings_;
    mutable std::mutex controller_mutex_;
    ControllerState controller_state_;
};

} // namespace kestrelon
