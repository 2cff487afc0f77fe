#include "platform/sdl/sdl_controller_library.h"

#include <algorithm>
#include <string>

namespace kestrelon {
namespace {

constexpr float kAxisRange = 32767.0f;

std::optional<SDL_GameControllerButton> sdl_button_of(GamepadButton button) {
    switch (button) {
    case GamepadButton::South:
        return SDL_CONTROLLER_BUTTON_A;
    case GamepadButton::East:
        return SDL_CONTROLLER_BUTTON_B;
    case GamepadButton::West:
        return SDL_CONTROLLER_BUTTON_X;
    case GamepadButton::North:
        return SDL_CONTROLLER_BUTTON_Y;
    case GamepadButton::LeftShoulder:
        return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    case GamepadButton::RightShoulder:
        return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    case GamepadButton::Select:
        return SDL_CONTROLLER_BUTTON_BACK;
    case GamepadButton::Start:
        return SDL_CONTROLLER_BUTTON_START;
    case GamepadButton::Mode:
        return SDL_CONTROLLER_BUTTON_GUIDE;
    case GamepadButton::LeftStick:
        return SDL_CONTROLLER_BUTTON_LEFTSTICK;
    case GamepadButton::RightStick:
        return SDL_CONTROLLER_BUTTON_RIGHTSTICK;
    case GamepadButton::DpadUp:
        return SDL_CONTROLLER_BUTTON_DPAD_UP;
    case GamepadButton::DpadDown:
        return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    case GamepadButton::DpadLeft:
        return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    case GamepadButton::DpadRight:
        return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    // SDL has no slot for unrecognised buttons, and its lower triggers are
    // axes only.
    case GamepadButton::Unknown:
    case GamepadButton::LeftTrigger2:
    case GamepadButton::RightTrigger2:
        return std::nullopt;
    }
    return std::nullopt;
}

struct SdlAxis {
    SDL_GameControllerAxis axis;
    bool flip; // SDL's Y axes grow downwards; ours grow upwards.
};

std::optional<SdlAxis> sdl_axis_of(GamepadAxis axis) {
    switch (axis) {
    case GamepadAxis::LeftX:
        return SdlAxis{SDL_CONTROLLER_AXIS_LEFTX, false};
    case GamepadAxis::LeftY:
        return SdlAxis{SDL_CONTROLLER_AXIS_LEFTY, true};
    case GamepadAxis::RightX:
        return SdlAxis{SDL_CONTROLLER_AXIS_RIGHTX, false};
    case GamepadAxis::RightY:
        return SdlAxis{SDL_CONTROLLER_AXIS_RIGHTY, true};
    case GamepadAxis::LeftTrigger:
        return SdlAxis{SDL_CONTROLLER_AXIS_TRIGGERLEFT, false};
    case GamepadAxis::RightTrigger:
        return SdlAxis{SDL_CONTROLLER_AXIS_TRIGGERRIGHT, false};
    // SDL reports the direction pad as buttons only (hats included).
    case GamepadAxis::DpadX:
    case GamepadAxis::DpadY:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::string gamepad_debug_id(std::int64_t id) {
    return "GamepadId(" + std::to_string(id) + ")";
}

ControllerPower controller_power_of(SDL_JoystickPowerLevel level) {
    using Kind = ControllerPower::Kind;
    switch (level) {
    case SDL_JOYSTICK_POWER_EMPTY:
        return {Kind::Discharging, 5};
    case SDL_JOYSTICK_POWER_LOW:
        return {Kind::Discharging, 20};
    case SDL_JOYSTICK_POWER_MEDIUM:
        return {Kind::Discharging, 70};
    case SDL_JOYSTICK_POWER_FULL:
        return {Kind::Discharging, 100};
    case SDL_JOYSTICK_POWER_MAX:
        return {Kind::Charged, std::nullopt};
    case SDL_JOYSTICK_POWER_WIRED:
        return {Kind::Wired, std::nullopt};
    case SDL_JOYSTICK_POWER_UNKNOWN:
        break;
    }
    return {Kind::Unknown, std::nullopt};
}

Result<std::unique_ptr<SdlControllerLibrary>> SdlControllerLibrary::create() {
    // SDL would otherwise turn SIGINT and SIGTERM into SDL_QUIT events that
    // nobody reads, and the process could no longer be interrupted.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return fail(SDL_GetError());
    auto library = std::unique_ptr<SdlControllerLibrary>(new SdlControllerLibrary());
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
        library->open_device(index);
    return library;
}

SdlControllerLibrary::~SdlControllerLibrary() {
    for (auto& [id, controller] : open_)
        SDL_GameControllerClose(controller);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::optional<SDL_JoystickID> SdlControllerLibrary::open_device(int device_index) {
    if (!SDL_IsGameController(device_index))
        return std::nullopt;
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    if (controller == nullptr)
        return std::nullopt;
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // Opening an open device hands out another reference to the same object.
    if (!open_.emplace(id, controller).second)
        SDL_GameControllerClose(controller);
    return id;
}

SDL_GameController* SdlControllerLibrary::find(std::int64_t id) const {
    auto found = open_.find(static_cast<SDL_JoystickID>(id));
    return found == open_.end() ? nullptr : found->second;
}

std::optional<ControllerEvent> SdlControllerLibrary::next_event() {
    SDL_Event event;
    if (SDL_PollEvent(&event) == 0)
        return std::nullopt;
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // Controllers present at start were opened by create(); SDL still
        // queues an "added" event for each of them, which is no news.
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(event.cdevice.which);
        if (id < 0 || open_.contains(id) || !open_device(event.cdevice.which))
            return ControllerEvent{};
        return ControllerEvent{ControllerEvent::Kind::Connected, gamepad_debug_id(id)};
    }
    if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        auto found = open_.find(event.cdevice.which);
        if (found == open_.end())
            return ControllerEvent{};
        SDL_GameControllerClose(found->second);
        open_.erase(found);
        return ControllerEvent{ControllerEvent::Kind::Disconnected,
                               gamepad_debug_id(event.cdevice.which)};
    }
    return ControllerEvent{};
}

std::vector<ConnectedController> SdlControllerLibrary::controllers() {
    std::vector<ConnectedController> found;
    for (const auto& [id, controller] : open_) {
        const char* name = SDL_GameControllerName(controller);
        found.push_back({
            .id = id,
            .debug_id = gamepad_debug_id(id),
            .connected = SDL_GameControllerGetAttached(controller) == SDL_TRUE,
            .name = name != nullptr ? name : "",
            .power = controller_power_of(
                SDL_JoystickCurrentPowerLevel(SDL_GameControllerGetJoystick(controller))),
        });
    }
    return found;
}

std::optional<ButtonReading> SdlControllerLibrary::button(std::int64_t id, GamepadButton button) {
    SDL_GameController* controller = find(id);
    auto sdl_button = sdl_button_of(button);
    if (controller == nullptr || !sdl_button ||
        !SDL_GameControllerHasButton(controller, *sdl_button))
        return std::nullopt;
    bool pressed = SDL_GameControllerGetButton(controller, *sdl_button) != 0;
    return ButtonReading{pressed, pressed ? 1.0f : 0.0f};
}

std::optional<float> SdlControllerLibrary::axis(std::int64_t id, GamepadAxis axis) {
    SDL_GameController* controller = find(id);
    auto sdl_axis = sdl_axis_of(axis);
    if (controller == nullptr || !sdl_axis ||
        !SDL_GameControllerHasAxis(controller, sdl_axis->axis))
        return std::nullopt;
    float value = SDL_GameControllerGetAxis(controller, sdl_axis->axis) / kAxisRange;
    if (sdl_axis->flip)
        value = -value;
    return std::clamp(value, -1.0f, 1.0f);
}

} // namespace kestrelon
