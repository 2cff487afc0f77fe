#pragma once

// Where each controller-state button and axis sits in the controller
// library's layout: what a scripted or virtual controller sets so that the
// engine reads it back under the same name.
//
//     library_button(ControllerButton::South); // GamepadButton::South

#include "core/engine/controller_library.h"
#include "core/vocabulary.h"

namespace kestrelon {

// The d-pad and face buttons map one to one onto the library's layout; the
// trigger axes are the library's trigger axes.
inline GamepadButton library_button(ControllerButton button) {
    switch (button) {
    case ControllerButton::South:
        return GamepadButton::South;
    case ControllerButton::East:
        return GamepadButton::East;
    case ControllerButton::North:
        return GamepadButton::North;
    case ControllerButton::West:
        return GamepadButton::West;
    case ControllerButton::LeftShoulder:
        return GamepadButton::LeftShoulder;
    case ControllerButton::RightShoulder:
        return GamepadButton::RightShoulder;
    case ControllerButton::LeftStick:
        return GamepadButton::LeftStick;
    case ControllerButton::RightStick:
        return GamepadButton::RightStick;
    case ControllerButton::Select:
        return GamepadButton::Select;
    case ControllerButton::Start:
        return GamepadButton::Start;
    case ControllerButton::DpadUp:
        return GamepadButton::DpadUp;
    case ControllerButton::DpadDown:
        return GamepadButton::DpadDown;
    case ControllerButton::DpadLeft:
        return GamepadButton::DpadLeft;
    case ControllerButton::DpadRight:
        return GamepadButton::DpadRight;
    }
    return GamepadButton::Unknown;
}

inline GamepadAxis library_axis(ControllerAxis axis) {
    switch (axis) {
    case ControllerAxis::LeftX:
        return GamepadAxis::LeftX;
    case ControllerAxis::LeftY:
        return GamepadAxis::LeftY;
    case ControllerAxis::RightX:
        return GamepadAxis::RightX;
    case ControllerAxis::RightY:
        return GamepadAxis::RightY;
    case ControllerAxis::LeftTrigger:
        return GamepadAxis::LeftTrigger;
    case ControllerAxis::RightTrigger:
        return GamepadAxis::RightTrigger;
    }
    return GamepadAxis::LeftX;
}

} // namespace kestrelon
