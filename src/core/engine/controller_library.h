#pragma once

// What the engine needs of the game-controller library (SDL's GameController
// API on this platform, a scripted fake in tests and `simulate`). The library
// applies its own dead zones and maps hats to d-pad buttons; events are taken
// one at a time and update the library's per-controller state as they go.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrelon {

struct ControllerEvent {
    enum class Kind : std::uint8_t { Connected, Disconnected, Other };
    Kind kind = Kind::Other;
    // The controller in the library's debug notation, e.g. "GamepadId(0)".
    std::string controller = {};
};

struct ControllerPower {
    enum class Kind : std::uint8_t { Unknown, Wired, Discharging, Charging, Charged };
    Kind kind = Kind::Unknown;
    std::optional<int> percent = std::nullopt; // for Discharging and Charging
};

struct ConnectedController {
    std::int64_t id = 0;
    std::string debug_id; // "GamepadId(0)"
    bool connected = false;
    std::string name;
    ControllerPower power;
};

// The library's standard gamepad layout. Unknown is its slot for
// unrecognised buttons (code 0); libraries that cannot name it report absent.
enum class GamepadButton : std::uint8_t {
    Unknown,
    South,
    East,
    North,
    West,
    LeftShoulder,
    RightShoulder,
    LeftTrigger2, // the analogue lower trigger seen as a button
    RightTrigger2,
    Select,
    Start,
    Mode,
    LeftStick,
    RightStick,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
};

struct ButtonReading {
    bool pressed = false;
    float value = 0.0f; // analogue value 0 to 1
};

enum class GamepadAxis : std::uint8_t {
    LeftX,
    LeftY, // positive upwards
    RightX,
    RightY, // positive upwards
    LeftTrigger,
    RightTrigger,
    DpadX,
    DpadY, // positive upwards
};

// A controller in the library's debug notation, as events and logs name it:
// gamepad_debug_id(0) is "GamepadId(0)".
inline std::string gamepad_debug_id(std::int64_t id) {
    return "GamepadId(" + std::to_string(id) + ")";
}

class ControllerLibrary {
public:
    virtual ~ControllerLibrary() = default;
    virtual std::optional<ControllerEvent> next_event() = 0;
    // Connected controllers in ascending id order. The engine asks every
    // tick, so the list is the library's own, valid until its next call.
    virtual const std::vector<ConnectedController>& controllers() = 0;
    virtual std::optional<ButtonReading> button(std::int64_t id, GamepadButton button) = 0;
    virtual std::optional<float> axis(std::int64_t id, GamepadAxis axis) = 0;
};

} // namespace kestrelon
