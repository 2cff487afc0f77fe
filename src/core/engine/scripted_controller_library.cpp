#include "core/engine/scripted_controller_library.h"

#include "core/engine/controller_inputs.h"

#include <array>
#include <utility>

namespace kestrelon {

std::string ScriptedControllerLibrary::debug_id(std::int64_t id) {
    return gamepad_debug_id(id);
}

ScriptedControllerLibrary::Pad&
ScriptedControllerLibrary::connect(std::int64_t id, std::string name, ControllerPower power) {
    Pad pad{id, std::move(name), power, {}, {}};
    // The buttons a standard mapped gamepad reports: the table's. The unknown
    // slot, the mode button and the triggers-as-buttons are reported only when
    // a test sets them.
    for (const ControllerButtonInfo& row : controller_buttons())
        pad.buttons[row.library_slot] = ButtonReading{};
    events_.push_back(ControllerEvent{ControllerEvent::Kind::Connected, debug_id(id)});
    return pads_[id] = std::move(pad);
}

void ScriptedControllerLibrary::disconnect(std::int64_t id) {
    if (pads_.erase(id) > 0)
        events_.push_back(ControllerEvent{ControllerEvent::Kind::Disconnected, debug_id(id)});
}

void ScriptedControllerLibrary::queue_other_event() {
    events_.push_back(ControllerEvent{});
}

ScriptedControllerLibrary::Pad* ScriptedControllerLibrary::pad(std::int64_t id) {
    const auto found = pads_.find(id);
    return found == pads_.end() ? nullptr : &found->second;
}

void ScriptedControllerLibrary::set_button(std::int64_t id, GamepadButton button, bool pressed) {
    if (Pad* found = pad(id))
        found->buttons[button] = ButtonReading{pressed, pressed ? 1.0f : 0.0f};
}

void ScriptedControllerLibrary::set_axis(std::int64_t id, GamepadAxis axis,
                                         std::optional<float> value) {
    Pad* found = pad(id);
    if (!found)
        return;
    if (value)
        found->axes[axis] = *value;
    else
        found->axes.erase(axis);
}

std::optional<ControllerEvent> ScriptedControllerLibrary::next_event() {
    if (events_.empty())
        return std::nullopt;
    ControllerEvent event = std::move(events_.front());
    events_.pop_front();
    return event;
}

const std::vector<ConnectedController>& ScriptedControllerLibrary::controllers() {
    listed_.clear();
    for (const auto& [id, pad] : pads_)
        listed_.push_back(ConnectedController{id, debug_id(id), true, pad.name, pad.power});
    return listed_;
}

std::optional<ButtonReading> ScriptedControllerLibrary::button(std::int64_t id,
                                                               GamepadButton button) {
    const Pad* found = pad(id);
    if (!found)
        return std::nullopt;
    const auto reading = found->buttons.find(button);
    if (reading == found->buttons.end())
        return std::nullopt;
    return reading->second;
}

std::optional<float> ScriptedControllerLibrary::axis(std::int64_t id, GamepadAxis axis) {
    const Pad* found = pad(id);
    if (!found)
        return std::nullopt;
    const auto value = found->axes.find(axis);
    if (value == found->axes.end())
        return std::nullopt;
    return value->second;
}

} // namespace kestrelon
