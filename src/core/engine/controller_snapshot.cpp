#include "core/engine/controller_snapshot.h"

#include "core/engine/controller_inputs.h"

#include <algorithm>
#include <string>

namespace kestrelon {
namespace {

// The stick axes; the triggers fall back on the analogue buttons
// (read_trigger).
constexpr std::array<ControllerAxis, 4> kStickAxes{
    ControllerAxis::LeftX,
    ControllerAxis::LeftY,
    ControllerAxis::RightX,
    ControllerAxis::RightY,
};

bool pressed(ControllerLibrary& library, std::int64_t id, GamepadButton button) {
    const std::optional<ButtonReading> reading = library.button(id, button);
    return reading && reading->pressed;
}

void set(ControllerSnapshot& snapshot, ControllerButton button, bool value) {
    snapshot.buttons[static_cast<std::size_t>(button)] = value;
}

void set(ControllerSnapshot& snapshot, ControllerAxis axis, float value) {
    snapshot.axes[static_cast<std::size_t>(axis)] = value;
}

// The d-pad buttons, with the fallbacks some controllers need: the unknown
// button slot as left, the mode button as down, and the d-pad hat axes.
void read_dpad(ControllerLibrary& library, std::int64_t id, ControllerSnapshot& snapshot) {
    bool up = pressed(library, id, library_button(ControllerButton::DpadUp));
    bool down = pressed(library, id, library_button(ControllerButton::DpadDown));
    bool left = pressed(library, id, library_button(ControllerButton::DpadLeft));
    bool right = pressed(library, id, library_button(ControllerButton::DpadRight));
    if (!left)
        left = pressed(library, id, GamepadButton::Unknown);
    if (!down)
        down = pressed(library, id, GamepadButton::Mode);
    if (!up && !down) {
        if (const std::optional<float> y = library.axis(id, GamepadAxis::DpadY)) {
            up = *y > 0.5f;
            down = *y < -0.5f;
        }
    }
    if (!left && !right) {
        if (const std::optional<float> x = library.axis(id, GamepadAxis::DpadX)) {
            right = *x > 0.5f;
            left = *x < -0.5f;
        }
    }
    set(snapshot, ControllerButton::DpadUp, up);
    set(snapshot, ControllerButton::DpadDown, down);
    set(snapshot, ControllerButton::DpadLeft, left);
    set(snapshot, ControllerButton::DpadRight, right);
}

// The trigger axis (clamped below at 0, for devices that rest at -1) wins;
// otherwise the trigger seen as an analogue button.
std::optional<float> read_trigger(ControllerLibrary& library, std::int64_t id, GamepadAxis axis,
                                  GamepadButton button) {
    if (const std::optional<float> value = library.axis(id, axis))
        return std::max(*value, 0.0f);
    if (const std::optional<ButtonReading> reading = library.button(id, button))
        return reading->value;
    return std::nullopt;
}

} // namespace

void drain_controller_events(ControllerLibrary& library, LogSink& log) {
    while (const std::optional<ControllerEvent> event = library.next_event()) {
        switch (event->kind) {
        case ControllerEvent::Kind::Connected:
            log.info("🎮 Controller connected: " + event->controller);
            break;
        case ControllerEvent::Kind::Disconnected:
            log.info("🎮 Controller disconnected: " + event->controller);
            break;
        case ControllerEvent::Kind::Other:
            break;
        }
    }
}

std::optional<std::uint8_t> battery_percent(const ControllerPower& power) {
    switch (power.kind) {
    case ControllerPower::Kind::Discharging:
    case ControllerPower::Kind::Charging:
        if (!power.percent)
            return std::nullopt;
        return static_cast<std::uint8_t>(std::clamp(*power.percent, 0, 100));
    case ControllerPower::Kind::Charged:
        return 100;
    case ControllerPower::Kind::Wired:
    case ControllerPower::Kind::Unknown:
        return std::nullopt;
    }
    return std::nullopt;
}

ControllerSnapshot take_controller_snapshot(ControllerLibrary& library) {
    ControllerSnapshot snapshot;
    for (const ConnectedController& controller : library.controllers()) {
        if (!controller.connected)
            continue;
        const std::int64_t id = controller.id;
        snapshot.connected = true;
        snapshot.name = controller.name;
        snapshot.battery = battery_percent(controller.power);
        // Every button straight from its slot; the d-pad then again with the
        // fallbacks of its own (read_dpad).
        for (const ControllerButtonInfo& row : controller_buttons())
            set(snapshot, row.button, pressed(library, id, row.library_slot));
        read_dpad(library, id, snapshot);
        for (ControllerAxis axis : kStickAxes) {
            if (const std::optional<float> value = library.axis(id, library_axis(axis)))
                set(snapshot, axis, *value);
        }
        snapshot.axes[static_cast<std::size_t>(ControllerAxis::LeftTrigger)] = read_trigger(
            library, id, library_axis(ControllerAxis::LeftTrigger), GamepadButton::LeftTrigger2);
        snapshot.axes[static_cast<std::size_t>(ControllerAxis::RightTrigger)] = read_trigger(
            library, id, library_axis(ControllerAxis::RightTrigger), GamepadButton::RightTrigger2);
        break;
    }
    return snapshot;
}

ControllerState controller_state_from(const ControllerSnapshot& snapshot) {
    ControllerState state;
    state.connected = snapshot.connected;
    state.name = snapshot.name;
    state.battery = snapshot.battery;
    if (!snapshot.connected)
        return state;
    for (std::size_t i = 0; i < kControllerButtonCount; ++i)
        state.buttons.emplace(to_string(static_cast<ControllerButton>(i)), snapshot.buttons[i]);
    for (std::size_t i = 0; i < kControllerAxisCount; ++i) {
        if (snapshot.axes[i])
            state.axes.emplace(to_string(static_cast<ControllerAxis>(i)), *snapshot.axes[i]);
    }
    return state;
}

} // namespace kestrelon
