#include "platform/sdl/sdl_virtual_pad.h"

#include "core/engine/controller_inputs.h"

#include "platform/sdl/sdl_controller_library.h"
#include "platform/sdl/sdl_virtual_controller.h"

#include <algorithm>
#include <cmath>

namespace kestrelon {
namespace {

class SdlVirtualPad final : public VirtualPad {
public:
    explicit SdlVirtualPad(std::unique_ptr<SdlVirtualController> controller)
        : controller_(std::move(controller)) {}

    void set_button(ControllerButton button, bool pressed) override {
        if (auto sdl = sdl_button_of(library_button(button)))
            controller_->set_button(*sdl, pressed);
    }

    void set_axis(ControllerAxis axis, float value) override {
        auto sdl = sdl_axis_of(library_axis(axis));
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
