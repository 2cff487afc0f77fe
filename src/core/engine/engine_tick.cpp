#include "core/engine/engine_tick.h"

#include "core/engine/controller_inputs.h"
#include "core/engine/terminal_alt_rule.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace kestrelon {
namespace {

constexpr std::size_t kWest = index_of(EngineInput::West);
constexpr std::size_t kLayerShift = index_of(kLayerShiftInput);

float axis_or_zero(const ControllerSnapshot& snapshot, ControllerAxis axis) {
    return snapshot.axis(axis).value_or(0.0f);
}

struct AnalogueThresholds {
    float press;
    float hold;
};

bool is_trigger(ControllerAxis axis) {
    return axis == ControllerAxis::LeftTrigger || axis == ControllerAxis::RightTrigger;
}

// Stick directions press above 0.6 and hold above 0.35. A trigger's pair
// scales with the Trigger Threshold (the starting 0.5 gives exactly that
// pair); its press stops below full travel, so that at the highest setting a
// trigger pulled all the way still presses.
AnalogueThresholds thresholds_of(ControllerAxis axis, const InputTuning& tuning) {
    if (!is_trigger(axis))
        return {kPressThreshold, kHoldThreshold};
    const float scale = tuning.trigger_threshold / InputTuning{}.trigger_threshold;
    return {std::min(kPressThreshold * scale, kHighestTriggerPress), kHoldThreshold * scale};
}

// Pressed above the press threshold; once pressed, held while above the hold
// threshold. Comparisons are strict, and NaN is never pressed.
bool analogue_pressed(float value, bool was_pressed, AnalogueThresholds thresholds) {
    return value > (was_pressed ? thresholds.hold : thresholds.press);
}

// The other axis of the same stick; a trigger has none.
std::optional<ControllerAxis> stick_partner(ControllerAxis axis) {
    switch (axis) {
    case ControllerAxis::LeftX:
        return ControllerAxis::LeftY;
    case ControllerAxis::LeftY:
        return ControllerAxis::LeftX;
    case ControllerAxis::RightX:
        return ControllerAxis::RightY;
    case ControllerAxis::RightY:
        return ControllerAxis::RightX;
    default:
        return std::nullopt;
    }
}

// A stick deflected less than the dead zone (measured radially, both of its
// axes together) reads as centred; beyond it, its values pass unchanged.
std::optional<float> dead_zoned(const ControllerSnapshot& snapshot, ControllerAxis axis,
                                const InputTuning& tuning) {
    const std::optional<float> value = snapshot.axis(axis);
    const std::optional<ControllerAxis> partner = stick_partner(axis);
    if (!value || !partner)
        return value;
    const float deflection = std::hypot(*value, axis_or_zero(snapshot, *partner));
    return deflection < tuning.stick_deadzone ? 0.0f : *value;
}

std::array<bool, kEngineInputCount>
current_inputs(const ControllerSnapshot& snapshot, const InputTuning& tuning,
               const std::array<bool, kEngineInputCount>& previous) {
    std::array<bool, kEngineInputCount> inputs{};
    for (const ControllerButtonInfo& row : controller_buttons())
        inputs[index_of(row.engine_input)] = snapshot.button(row.button);
    for (const AnalogueInputInfo& row : analogue_inputs()) {
        const float value = dead_zoned(snapshot, row.axis, tuning).value_or(0.0f);
        const std::size_t i = index_of(row.engine_input);
        inputs[i] = analogue_pressed(row.negated ? -value : value, previous[i],
                                     thresholds_of(row.axis, tuning));
    }
    return inputs;
}

// Truncates towards zero, saturating at the 32-bit range; NaN is 0.
std::int32_t whole_steps(float accumulator) {
    if (std::isnan(accumulator))
        return 0;
    const float truncated = std::trunc(accumulator);
    if (truncated >= 2147483648.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (truncated <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(truncated);
}

} // namespace

EngineTick::EngineTick(ControllerLibrary& library, EngineShared& shared,
                       InputSinkFactory sink_factory, LogSink& log)
    : library_(library), shared_(shared), log_(log), keyboard_(std::move(sink_factory)) {}

void EngineTick::tick(MonotonicTime now) {
    drain_controller_events(library_, log_);
    const ControllerSnapshot snapshot = take_controller_snapshot(library_);
    const EngineSettings settings = shared_.snapshot_settings();

    const Inputs current = current_inputs(snapshot, settings.tuning, previous_inputs_);
    const Layer layer = current[kLayerShift] ? Layer::Command : Layer::Base;
    const bool active = settings.enabled && snapshot.connected;

    // A key left down by a failed release would stay stuck in the focused
    // window: a profile change, an inactive tick or the app's own window
    // taking the focus lets go of every held key.
    if (previous_profile_ != settings.active_profile || !active || settings.preview)
        keyboard_.release_all();
    if (previous_profile_ != settings.active_profile) {
        repeat_at_.fill(std::nullopt);
        if (active) {
            clear_hold();
            west_blocked_ = false;
        }
    }

    bool layer_active = false;
    float progress = 0.0f;
    if (active) {
        fire_inputs(current, layer, settings, now);
        progress = hold_progress(current, layer, now);
        if (settings.preview)
            scroll_accumulator_ = 0.0f;
        else
            scroll(dead_zoned(snapshot, ControllerAxis::RightY, settings.tuning), now);
        layer_active = layer == Layer::Command;
    } else {
        repeat_at_.fill(std::nullopt);
        scroll_accumulator_ = 0.0f;
        clear_hold();
        west_blocked_ = false;
    }

    publish(snapshot, layer_active, progress, active && settings.preview, settings);
    previous_inputs_ = current;
    previous_profile_ = settings.active_profile;
    controller_seen_ = snapshot.connected;
}

void EngineTick::fire_inputs(const Inputs& current, Layer layer, const EngineSettings& settings,
                             MonotonicTime now) {
    for (EngineInput input : kAllEngineInputs) {
        const std::size_t i = index_of(input);
        // An input neither held nor just released has nothing to fire,
        // release or repeat (West's hold was cleared when it was let go):
        // an idle controller skips the whole loop body.
        if (i == kLayerShift || (!current[i] && !previous_inputs_[i]))
            continue;
        if (i == kWest) {
            handle_west(current[i], previous_inputs_[i], layer, settings, now);
            continue;
        }
        apply_general_rule(input, current[i], previous_inputs_[i], layer, settings, now);
    }
}

// `west` interrupts after a 350 ms hold in the base layer and recovers the
// line on press in the command layer. A press that began in (or was carried
// through) the command layer stays blocked until released, so letting go of
// the trigger mid-press never starts an interrupt.
void EngineTick::handle_west(bool pressed, bool was_pressed, Layer layer,
                             const EngineSettings& settings, MonotonicTime now) {
    if (pressed && layer == Layer::Base && !west_blocked_) {
        if (!hold_.start)
            hold_.start = now;
        if (!hold_.fired && now - *hold_.start >= kInterruptHold && settings.preview) {
            hold_.fired = true;
        } else if (!hold_.fired && now - *hold_.start >= kInterruptHold) {
            const Profile profile = settings.active_profile;
            const ResolvedAction interrupt =
                resolve(profile, Layer::Base, EngineInput::West, settings.is_optimized(profile),
                        settings.terminal_variant);
            const Status sent = keyboard_.send_binding(interrupt.binding, now);
            record(interrupt, sent, settings, Layer::Base);
            hold_.fired = true;
        }
        west_blocked_ = false;
        return;
    }
    clear_hold();
    west_blocked_ = pressed;
    if (layer == Layer::Command)
        apply_general_rule(EngineInput::West, pressed, was_pressed, layer, settings, now);
}

void EngineTick::apply_general_rule(EngineInput input, bool pressed, bool was_pressed, Layer layer,
                                    const EngineSettings& settings, MonotonicTime now) {
    const std::size_t i = index_of(input);
    if (!pressed && !was_pressed)
        return;
    if (!pressed) { // release edge
        repeat_at_[i].reset();
        return;
    }
    const bool is_edge = !was_pressed;
    const bool repeat_due =
        !is_edge && auto_repeats(input) && repeat_at_[i] && *repeat_at_[i] <= now;
    if (!is_edge && !repeat_due)
        return;
    // A preview walks the same edges and layers but neither sends nor records.
    if (settings.preview) {
        repeat_at_[i] = now + (is_edge ? kFirstRepeatDelay : kRepeatInterval);
        return;
    }

    const Profile profile = settings.active_profile;
    const ResolvedAction resolved =
        resolve(profile, layer, input, settings.is_optimized(profile), settings.terminal_variant);
    // An unavailable action sends nothing and succeeds.
    const Status sent = resolved.available ? send(resolved.binding, now) : Status{};
    if (is_edge) {
        record(resolved, sent, settings, layer);
        if (auto_repeats(input))
            repeat_at_[i] = now + kFirstRepeatDelay;
        return;
    }
    if (!sent)
        record(resolved, sent, settings, layer);
    repeat_at_[i] = now + kRepeatInterval;
}

void EngineTick::record(const ResolvedAction& resolved, const Status& sent,
                        const EngineSettings& settings, Layer layer) {
    ActionEvent event;
    event.action = resolved.action;
    event.available = resolved.available && sent.has_value();
    if (!sent)
        event.unavailable_reason = sent.error();
    else if (!resolved.available)
        event.unavailable_reason = std::string(resolved.reason);
    event.profile = settings.active_profile;
    event.adapter_mode = settings.adapter_mode(settings.active_profile);
    event.layer = layer;
    const ActionEvent& appended = ring_.append(std::move(event));
    if (action_observer_)
        action_observer_(appended);
}

float EngineTick::hold_progress(const Inputs& current, Layer layer, MonotonicTime now) const {
    if (layer != Layer::Base || west_blocked_ || !current[kWest] || !hold_.start)
        return 0.0f;
    const double seconds = std::chrono::duration<double>(now - *hold_.start).count();
    const double hold = std::chrono::duration<double>(kInterruptHold).count();
    return static_cast<float>(std::min(1.0, seconds / hold));
}

// Right stick: quadratic response beyond the dead zone, accumulated in
// fractional wheel steps; pushing up gives negative steps, which scroll up.
void EngineTick::scroll(std::optional<float> right_y, MonotonicTime now) {
    const float y = right_y.value_or(0.0f);
    const float magnitude = std::fabs(y);
    if (magnitude >= kScrollDeadZone) {
        const float normalised = (magnitude - kScrollDeadZone) / (1.0f - kScrollDeadZone);
        const float sign = y > 0.0f ? 1.0f : -1.0f;
        scroll_accumulator_ += sign * normalised * normalised * -kScrollRate;
    }
    const std::int32_t steps = whole_steps(scroll_accumulator_);
    if (steps != 0) {
        if (Status scrolled = keyboard_.scroll(steps, now); !scrolled)
            log_.error("\U0001F5B1\uFE0F " + scrolled.error());
        scroll_accumulator_ -= static_cast<float>(steps);
    }
    // An infinite reading would otherwise scroll at full speed for ever.
    if (!std::isfinite(scroll_accumulator_))
        scroll_accumulator_ = 0.0f;
}

Status EngineTick::send(const KeyBinding& binding, MonotonicTime now) {
    if (!foreground_executable_ || !has_alt_character_chord(binding))
        return keyboard_.send_binding(binding, now);
    const std::optional<std::string> executable = foreground_executable_();
    if (!executable || !alt_becomes_eight_bit(*executable))
        return keyboard_.send_binding(binding, now);
    const std::vector<KeyChord> chords = escape_for_alt(binding);
    return keyboard_.send_binding(KeyBinding(chords), now);
}

void EngineTick::clear_hold() {
    hold_ = Hold{};
}

// An idle controller gives the same record tick after tick; rebuilding it
// (string-keyed maps, a copy of the ring) would be most of an idle tick's cost,
// so a record equal to the one already published is not built again.
void EngineTick::publish(const ControllerSnapshot& snapshot, bool layer_active, float progress,
                         bool preview, const EngineSettings& settings) {
    const bool unchanged = published_from_ && published_from_->snapshot == snapshot &&
                           published_from_->layer_active == layer_active &&
                           published_from_->progress == progress &&
                           published_from_->preview == preview &&
                           published_from_->action_sequence == ring_.counter() &&
                           published_from_->profile == settings.active_profile &&
                           published_from_->profile_reason == settings.profile_reason;
    if (unchanged)
        return;
    published_from_ = PublishedFrom{snapshot,
                                    layer_active,
                                    progress,
                                    ring_.counter(),
                                    preview,
                                    settings.active_profile,
                                    settings.profile_reason};
    ControllerState state = controller_state_from(snapshot);
    state.preview = preview;
    state.active_profile = settings.active_profile;
    state.profile_reason = *settings.profile_reason;
    state.layer_active = layer_active;
    state.interrupt_hold_progress = progress;
    state.action_sequence = ring_.counter();
    if (const ActionEvent* newest = ring_.newest()) {
        state.last_action = std::string(to_string(newest->action));
        state.last_action_available = newest->available;
        state.last_action_unavailable_reason = newest->unavailable_reason;
    }
    state.action_events = ring_.events();
    shared_.publish_controller_state(std::move(state));
}

} // namespace kestrelon
