#pragma once

// The one table of controller inputs: for each button and axis of the
// controller-state record, its name on the wire, its slot in the controller
// library's layout, the engine input it drives, and the dashboard label it
// lights with that label's anchor in the drawing. The engine's left-stick
// directions and the layer-shift trigger are read off the axes (one row each
// in the analogue table). The record's key names, the engine inputs' names,
// the library mapping, what a scripted or virtual pad sets and the UI's
// fixture (controller-inputs.json) all come from these rows.
//
//     controller_button_info(ControllerButton::South).library_slot; // GamepadButton::South

#include "core/engine/controller_library.h"
#include "core/vocabulary.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace kestrelon {

// A dashboard label: its id in the UI and where its leader line ends, in
// the controller drawing's own coordinates.
struct LabelAnchor {
    std::string_view label;
    double x;
    double y;
};

struct ControllerButtonInfo {
    ControllerButton button;
    std::string_view wire_name; // key of the record's `buttons`, and its engine input's name
    GamepadButton library_slot;
    EngineInput engine_input;
    LabelAnchor anchor;
};

struct ControllerAxisInfo {
    ControllerAxis axis;
    std::string_view wire_name; // key of the record's `axes`
    GamepadAxis library_slot;
    LabelAnchor anchor;
};

// An engine input read off an axis: pressed when the (negated) value passes
// the press threshold.
struct AnalogueInputInfo {
    EngineInput engine_input;
    std::string_view name;
    ControllerAxis axis;
    bool negated;
};

// In ControllerButton, ControllerAxis and EngineInput order respectively.
std::span<const ControllerButtonInfo> controller_buttons();
std::span<const ControllerAxisInfo> controller_axes();
std::span<const AnalogueInputInfo> analogue_inputs();

const ControllerButtonInfo& controller_button_info(ControllerButton button);
const ControllerAxisInfo& controller_axis_info(ControllerAxis axis);

// Where the button and the axis sit in the controller library's layout.
inline GamepadButton library_button(ControllerButton button) {
    return controller_button_info(button).library_slot;
}
inline GamepadAxis library_axis(ControllerAxis axis) {
    return controller_axis_info(axis).library_slot;
}

// The engine input's name: its button's wire name, or its analogue row's.
std::string_view engine_input_name(EngineInput input);

} // namespace kestrelon
