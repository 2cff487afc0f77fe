#pragma once

// A ControllerLibrary driven by a script instead of hardware, for tests and
// `kestrelon-cli simulate`. Connecting and disconnecting queue the events the
// real library would deliver; button and axis changes are visible at once.
//     ScriptedControllerLibrary pads;
//     pads.connect(0, "Xbox Series X Controller");
//     pads.set_button(0, GamepadButton::South, true);
//     pads.set_axis(0, GamepadAxis::LeftTrigger, 0.7f);

#include "core/engine/controller_library.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrelon {

class ScriptedControllerLibrary final : public ControllerLibrary {
public:
    struct Pad {
        std::int64_t id = 0;
        std::string name;
        ControllerPower power;
        std::map<GamepadButton, ButtonReading> buttons; // absent: not reported
        std::map<GamepadAxis, float> axes;              // absent: not reported
    };

    // Adds a controller (replacing one with the same id) with the standard
    // face, shoulder, centre, stick and d-pad buttons reported released, and
    // queues its connected event. Returns the pad for further setup.
    Pad& connect(std::int64_t id, std::string name, ControllerPower power = {});
    // Removes the controller and queues its disconnected event.
    void disconnect(std::int64_t id);
    // Queues an event of another kind (consumed and ignored by the engine).
    void queue_other_event();

    Pad* pad(std::int64_t id);
    // Sets a button's pressed flag (value 1 or 0), reporting it from then on.
    void set_button(std::int64_t id, GamepadButton button, bool pressed);
    // Sets an axis value; nullopt makes the axis absent.
    void set_axis(std::int64_t id, GamepadAxis axis, std::optional<float> value);

    std::optional<ControllerEvent> next_event() override;
    const std::vector<ConnectedController>& controllers() override;
    std::optional<ButtonReading> button(std::int64_t id, GamepadButton button) override;
    std::optional<float> axis(std::int64_t id, GamepadAxis axis) override;

    // The library's debug notation of a controller id: "GamepadId(0)".
    static std::string debug_id(std::int64_t id);

private:
    std::map<std::int64_t, Pad> pads_;
    std::deque<ControllerEvent> events_;
    std::vector<ConnectedController> listed_;
};

} // namespace kestrelon
