#include "platform/sdl/sdl_virtual_controller.h"

#include <algorithm>

namespace kestrelon {
namespace {

int device_index_of(SDL_JoystickID id) {
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == id)
            return index;
    }
    return -1;
}

} // namespace

Result<std::unique_ptr<SdlVirtualController>>
SdlVirtualController::attach(const std::string& name, VirtualControllerIds ids) {
    // Our own reference on the joystick subsystem keeps the device valid
    // whatever the order in which the controller library comes and goes.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return fail(SDL_GetError());
    auto controller = std::unique_ptr<SdlVirtualController>(new SdlVirtualController());
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MISC1; // a .. dpright
    desc.vendor_id = ids.vendor;
    desc.product_id = ids.product;
    desc.name = name.c_str();
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return fail(error);
    }
    controller->joystick_ = SDL_JoystickOpen(index);
    if (controller->joystick_ == nullptr) {
        std::string error = SDL_GetError();
        SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return fail(error);
    }
    controller->instance_id_ = SDL_JoystickInstanceID(controller->joystick_);
    // A virtual axis starts at 0, the middle of a trigger's travel.
    controller->set_axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    controller->set_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    return controller;
}

SdlVirtualController::~SdlVirtualController() {
    detach();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void SdlVirtualController::set_button(SDL_GameControllerButton button, bool pressed) {
    if (joystick_ != nullptr)
        SDL_JoystickSetVirtualButton(joystick_, button, pressed ? SDL_PRESSED : SDL_RELEASED);
}

void SdlVirtualController::set_axis(SDL_GameControllerAxis axis, std::int16_t value) {
    if (joystick_ == nullptr)
        return;
    // SDL maps a trigger's full joystick range -32768..32767 onto 0..32767.
    bool trigger =
        axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    int raw = trigger ? std::max(0, int{value}) * 2 - 32768 : int{value};
    SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(std::min(raw, 32767)));
}

void SdlVirtualController::detach() {
    if (joystick_ == nullptr)
        return;
    int index = device_index_of(instance_id_);
    if (index >= 0)
        SDL_JoystickDetachVirtual(index);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
}

std::string SdlVirtualController::guid() const {
    char text[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick_), text, sizeof text);
    return text;
}

} // namespace kestrelon
