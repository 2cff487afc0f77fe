#include "platform/sdl/sdl_virtual_pad.h"

#include "platform/sdl/sdl_controller_library.h"
#include "platform/sdl/sdl_virtual_controller.h"

#include <algorithm>
#include <cmath>

namespace kestrelon {
namespace {

// A controller-state button in the library's layout.
GamepadButton library_button_of(ControllerButton button) {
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

// The controller-state axes come in the library's axis order.
GamepadAxis library_axis_of(ControllerAxis axis) {
    return static_cast<GamepadAxis>(axis);
}
static_assert(static_cast<int>(GamepadAxis::RightTrigger) ==
              static_cast<int>(ControllerAxis::RightTrigger));

class SdlVirtualPad final : public VirtualPad {
public:
    explicit SdlVirtualPad(std::unique_ptr<SdlVirtualController> controller)
        : controller_(std::move(controller)) {}

    void set_button(ControllerButton button, bool pressed) override {
        if (auto sdl = sdl_button_of(library_button_of(button)))
            controller_->set_button(*sdl, pressed);
    }

    void set_axis(ControllerAxis axis, float value) override {
        auto sdl = sdl_axis_of(library_axis_of(axis));
        if (!sdl)
            return;
        float raw = std::clamp(value, -1.0f, 1.0f) * 32767.0f * (sdl->flip ? -1.0f : 1.0f);
        controller_->set_axis(sdl->axis, static_cast<std::int16_t>(std::lround(raw)));
    }

private:
    std::unique_ptr<SdlVirtualController> controller_;
};

} // namespace

VirtualPadFactory sdl_virtual_pad_factory() {
    return [](const std::string& name) -> Result<std::unique_ptr<VirtualPad>> {
        auto controller = TRY(SdlVirtualController::attach(name));
        return std::unique_ptr<VirtualPad>(new SdlVirtualPad(std::move(controller)));
    };
}

} // namespace kestrelon
