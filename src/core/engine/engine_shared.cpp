#include "core/engine/engine_shared.h"

#include "core/json_text.h"

#include <utility>

namespace kestrelon {

EngineState engine_state_of(const EngineSettings& settings) {
    return EngineState{
        .enabled = settings.enabled,
        .active_profile = settings.active_profile,
        .active_adapter_mode = settings.adapter_mode(settings.active_profile),
        .terminal_variant = settings.terminal_variant,
    };
}

Json to_json(const EngineState& state) {
    Json json = Json::object();
    json["enabled"] = state.enabled;
    json["activeProfile"] = to_string(state.active_profile);
    json["activeAdapterMode"] = to_string(state.active_adapter_mode);
    json["terminalVariant"] = to_string(state.terminal_variant);
    Json profiles = Json::array();
    for (Profile profile : kAllProfiles)
        profiles.push_back(to_string(profile));
    json["availableProfiles"] = std::move(profiles);
    return json;
}

EngineState EngineShared::read_engine_state() const {
    std::lock_guard lock(engine_mutex_);
    return engine_state_of(settings_);
}

EngineState EngineShared::set_active_profile(Profile profile) {
    static const auto by_hand = std::make_shared<const std::string>(kChosenByHandText);
    std::lock_guard lock(engine_mutex_);
    settings_.active_profile = profile;
    settings_.profile_reason = by_hand;
    ++settings_.hand_choices;
    return engine_state_of(settings_);
}

bool EngineShared::follow_profile(Profile profile, std::string reason,
                                  std::uint64_t hand_choices_seen) {
    auto shared_reason = std::make_shared<const std::string>(std::move(reason));
    std::lock_guard lock(engine_mutex_);
    if (settings_.hand_choices != hand_choices_seen)
        return false;
    // The same answer again leaves the record as it is.
    if (settings_.active_profile == profile && *settings_.profile_reason == *shared_reason)
        return true;
    settings_.active_profile = profile;
    settings_.profile_reason = std::move(shared_reason);
    return true;
}

std::uint64_t EngineShared::hand_choices() const {
    std::lock_guard lock(engine_mutex_);
    return settings_.hand_choices;
}

EngineState EngineShared::set_terminal_variant(TerminalVariant variant) {
    std::lock_guard lock(engine_mutex_);
    settings_.terminal_variant = variant;
    return engine_state_of(settings_);
}

EngineState EngineShared::set_enabled(bool enabled) {
    std::lock_guard lock(engine_mutex_);
    settings_.enabled = enabled;
    return engine_state_of(settings_);
}

void EngineShared::set_input_tuning(InputTuning tuning) {
    std::lock_guard lock(engine_mutex_);
    settings_.tuning = tuning;
}

void EngineShared::set_adapter_mode(Profile profile, AdapterMode mode) {
    const bool optimized = mode == AdapterMode::Optimized;
    std::lock_guard lock(engine_mutex_);
    settings_.optimized[static_cast<std::size_t>(profile)] = optimized;
}

void EngineShared::set_preview(bool preview) {
    std::lock_guard lock(engine_mutex_);
    settings_.preview = preview;
}

EngineSettings EngineShared::snapshot_settings() const {
    std::lock_guard lock(engine_mutex_);
    return settings_;
}

namespace {

std::shared_ptr<const std::string> text_of(const ControllerState& state) {
    return std::make_shared<const std::string>(json_text(to_json(state)));
}

} // namespace

EngineShared::EngineShared() : controller_state_text_(text_of(controller_state_)) {}

ControllerState EngineShared::read_controller_state() const {
    std::lock_guard lock(controller_mutex_);
    return controller_state_;
}

std::shared_ptr<const std::string> EngineShared::read_controller_state_text() const {
    std::lock_guard lock(controller_mutex_);
    return controller_state_text_;
}

void EngineShared::publish_controller_state(ControllerState state) {
    // Only the publishing thread writes the record, so it may compare it
    // without the lock; an unchanged record keeps its text.
    if (state == controller_state_)
        return;
    std::shared_ptr<const std::string> text = text_of(state);
    // Swap under the lock and let the old record and text die after release.
    {
        std::lock_guard lock(controller_mutex_);
        std::swap(controller_state_, state);
        std::swap(controller_state_text_, text);
        if (text_listener_)
            text_listener_(*controller_state_text_);
    }
}

void EngineShared::follow_controller_state_text(std::function<void(const std::string&)> listener) {
    std::lock_guard lock(controller_mutex_);
    text_listener_ = std::move(listener);
    if (text_listener_)
        text_listener_(*controller_state_text_);
}

} // namespace kestrelon
