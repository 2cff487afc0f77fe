#include "core/engine/controller_inputs.h"

namespace kestrelon {
namespace {

using B = ControllerButton;
using G = GamepadButton;
using E = EngineInput;

// Anchors shared by several inputs.
constexpr LabelAnchor kDpad{"dpad", 109, 162};
constexpr LabelAnchor kLeftStick{"leftStick", 182, 221};
constexpr LabelAnchor kRightStick{"rightStick", 307, 221};

constexpr std::array<ControllerButtonInfo, kControllerButtonCount> kButtons{{
    {B::South, "south", G::South, E::South, {"south", 376, 194}},
    {B::East, "east", G::East, E::East, {"east", 407, 163}},
    {B::North, "north", G::North, E::North, {"north", 376, 133}},
    {B::West, "west", G::West, E::West, {"west", 345, 163}},
    {B::LeftShoulder, "left_shoulder", G::LeftShoulder, E::LeftShoulder, {"L1", 114, 88}},
    {B::RightShoulder, "right_shoulder", G::RightShoulder, E::RightShoulder, {"R1", 375, 88}},
    {B::LeftStick, "left_stick", G::LeftStick, E::LeftStick, kLeftStick},
    {B::RightStick, "right_stick", G::RightStick, E::RightStick, kRightStick},
    {B::Select, "select", G::Select, E::Select, {"select", 209, 152}},
    {B::Start, "start", G::Start, E::Start, {"start", 280, 152}},
    {B::DpadUp, "dpad_up", G::DpadUp, E::DpadUp, kDpad},
    {B::DpadDown, "dpad_down", G::DpadDown, E::DpadDown, kDpad},
    {B::DpadLeft, "dpad_left", G::DpadLeft, E::DpadLeft, kDpad},
    {B::DpadRight, "dpad_right", G::DpadRight, E::DpadRight, kDpad},
}};

constexpr std::array<ControllerAxisInfo, kControllerAxisCount> kAxes{{
    {ControllerAxis::LeftX, "left_x", GamepadAxis::LeftX, kLeftStick},
    {ControllerAxis::LeftY, "left_y", GamepadAxis::LeftY, kLeftStick},
    {ControllerAxis::RightX, "right_x", GamepadAxis::RightX, kRightStick},
    {ControllerAxis::RightY, "right_y", GamepadAxis::RightY, kRightStick},
    {ControllerAxis::LeftTrigger, "left_trigger", GamepadAxis::LeftTrigger, {"L2", 126, 32}},
    {ControllerAxis::RightTrigger, "right_trigger", GamepadAxis::RightTrigger, {"R2", 358, 32}},
}};

constexpr std::array<AnalogueInputInfo, 5> kAnalogue{{
    {E::LeftTrigger, "left_trigger", ControllerAxis::LeftTrigger, false},
    {E::LeftStickUp, "left_stick_up", ControllerAxis::LeftY, false},
    {E::LeftStickDown, "left_stick_down", ControllerAxis::LeftY, true},
    {E::LeftStickLeft, "left_stick_left", ControllerAxis::LeftX, true},
    {E::LeftStickRight, "left_stick_right", ControllerAxis::LeftX, false},
}};

// Rows sit at their button's and axis's index, so a look-up is an index.
constexpr bool rows_in_order() {
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        if (static_cast<std::size_t>(kButtons[i].button) != i)
            return false;
    }
    for (std::size_t i = 0; i < kAxes.size(); ++i) {
        if (static_cast<std::size_t>(kAxes[i].axis) != i)
            return false;
    }
    for (std::size_t i = 1; i < kAnalogue.size(); ++i) {
        if (kAnalogue[i - 1].engine_input >= kAnalogue[i].engine_input)
            return false;
    }
    return true;
}
static_assert(rows_in_order());

// Every engine input is driven by exactly one button or analogue row.
constexpr bool engine_inputs_covered_once() {
    std::array<int, kEngineInputCount> uses{};
    for (const ControllerButtonInfo& row : kButtons)
        ++uses[index_of(row.engine_input)];
    for (const AnalogueInputInfo& row : kAnalogue)
        ++uses[index_of(row.engine_input)];
    for (int count : uses) {
        if (count != 1)
            return false;
    }
    return true;
}
static_assert(engine_inputs_covered_once());

constexpr std::array<std::string_view, kEngineInputCount> kEngineInputNames = [] {
    std::array<std::string_view, kEngineInputCount> names{};
    for (const ControllerButtonInfo& row : kButtons)
        names[index_of(row.engine_input)] = row.wire_name;
    for (const AnalogueInputInfo& row : kAnalogue)
        names[index_of(row.engine_input)] = row.name;
    return names;
}();

} // namespace

std::span<const ControllerButtonInfo> controller_buttons() {
    return kButtons;
}
std::span<const ControllerAxisInfo> controller_axes() {
    return kAxes;
}
std::span<const AnalogueInputInfo> analogue_inputs() {
    return kAnalogue;
}

const ControllerButtonInfo& controller_button_info(ControllerButton button) {
    return kButtons[static_cast<std::size_t>(button)];
}
const ControllerAxisInfo& controller_axis_info(ControllerAxis axis) {
    return kAxes[static_cast<std::size_t>(axis)];
}

std::string_view engine_input_name(EngineInput input) {
    return kEngineInputNames[index_of(input)];
}

} // namespace kestrelon
