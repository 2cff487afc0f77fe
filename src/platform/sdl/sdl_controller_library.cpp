#include "platform/sdl/sdl_controller_library.h"

#include <algorithm>
#include <array>
#include <string>

namespace kestrelon {
namespace {

constexpr float kAxisRange = 32767.0f;

} // namespace

namespace {

constexpr std::optional<SdlAxis> kNoAxis = std::nullopt;
constexpr std::optional<SDL_GameControllerButton> kNoButton = std::nullopt;

// SDL's GameController slot for each slot of the library's layout, in
// GamepadButton order. SDL has no slot for unrecognised buttons, and its
// lower triggers are axes only.
constexpr std::array<std::optional<SDL_GameControllerButton>, 18> kSdlButtons{
    kNoButton,                           // Unknown
    SDL_CONTROLLER_BUTTON_A,             // South
    SDL_CONTROLLER_BUTTON_B,             // East
    SDL_CONTROLLER_BUTTON_Y,             // North
    SDL_CONTROLLER_BUTTON_X,             // West
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,  // LeftShoulder
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, // RightShoulder
    kNoButton,                           // LeftTrigger2
    kNoButton,                           // RightTrigger2
    SDL_CONTROLLER_BUTTON_BACK,          // Select
    SDL_CONTROLLER_BUTTON_START,         // Start
    SDL_CONTROLLER_BUTTON_GUIDE,         // Mode
    SDL_CONTROLLER_BUTTON_LEFTSTICK,     // LeftStick
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,    // RightStick
    SDL_CONTROLLER_BUTTON_DPAD_UP,       // DpadUp
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,     // DpadDown
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,     // DpadLeft
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,    // DpadRight
};
static_assert(kSdlButtons.size() == static_cast<std::size_t>(GamepadButton::DpadRight) + 1);

// In GamepadAxis order; SDL reports the direction pad as buttons only (hats
// included). Its Y axes grow downwards, the library's upwards.
constexpr std::array<std::optional<SdlAxis>, 8> kSdlAxes{
    SdlAxis{SDL_CONTROLLER_AXIS_LEFTX, false},
    SdlAxis{SDL_CONTROLLER_AXIS_LEFTY, true},
    SdlAxis{SDL_CONTROLLER_AXIS_RIGHTX, false},
    SdlAxis{SDL_CONTROLLER_AXIS_RIGHTY, true},
    SdlAxis{SDL_CONTROLLER_AXIS_TRIGGERLEFT, false},
    SdlAxis{SDL_CONTROLLER_AXIS_TRIGGERRIGHT, false},
    kNoAxis, // DpadX
    kNoAxis, // DpadY
};
static_assert(kSdlAxes.size() == static_cast<std::size_t>(GamepadAxis::DpadY) + 1);

} // namespace

std::optional<SDL_GameControllerButton> sdl_button_of(GamepadButton button) {
    return kSdlButtons[static_cast<std::size_t>(button)];
}

std::optional<SdlAxis> sdl_axis_of(GamepadAxis axis) {
    return kSdlAxes[static_cast<std::size_t>(axis)];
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
        SDL_GameControllerClose(controller.handle);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlControllerLibrary::read_everything(OpenController& controller) {
    SDL_GameController* handle = controller.handle;
    const char* name = SDL_GameControllerName(handle);
    controller.name = name != nullptr ? name : "";
    controller.power =
        controller_power_of(SDL_JoystickCurrentPowerLevel(SDL_GameControllerGetJoystick(handle)));
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
        auto sdl_button = static_cast<SDL_GameControllerButton>(button);
        controller.has_button[button] = SDL_GameControllerHasButton(handle, sdl_button);
        controller.pressed[button] = SDL_GameControllerGetButton(handle, sdl_button) != 0;
    }
    for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis) {
        auto sdl_axis = static_cast<SDL_GameControllerAxis>(axis);
        controller.has_axis[axis] = SDL_GameControllerHasAxis(handle, sdl_axis);
        controller.axes[axis] = SDL_GameControllerGetAxis(handle, sdl_axis);
    }
}

std::optional<SDL_JoystickID> SdlControllerLibrary::open_device(int device_index) {
    if (!SDL_IsGameController(device_index))
        return std::nullopt;
    SDL_GameController* handle = SDL_GameControllerOpen(device_index);
    if (handle == nullptr)
        return std::nullopt;
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
    // Opening an open device hands out another reference to the same object.
    if (open_.contains(id)) {
        SDL_GameControllerClose(handle);
        return id;
    }
    OpenController& controller = open_[id];
    controller.handle = handle;
    controller.debug_id = gamepad_debug_id(id);
    read_everything(controller);
    relist();
    return id;
}

void SdlControllerLibrary::relist() {
    listed_.clear();
    // An open controller is attached: a removal closes it in the same drain
    // that learns of it, before anyone asks.
    for (const auto& [id, controller] : open_)
        listed_.push_back({id, controller.debug_id, true, controller.name, controller.power});
}

const SdlControllerLibrary::OpenController* SdlControllerLibrary::find(std::int64_t id) const {
    auto found = open_.find(static_cast<SDL_JoystickID>(id));
    return found == open_.end() ? nullptr : &found->second;
}

void SdlControllerLibrary::apply(const SDL_Event& event) {
    auto controller_of = [this](SDL_JoystickID id) -> OpenController* {
        auto found = open_.find(id);
        return found == open_.end() ? nullptr : &found->second;
    };
    switch (event.type) {
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (OpenController* controller = controller_of(event.cbutton.which);
            controller != nullptr && event.cbutton.button < SDL_CONTROLLER_BUTTON_MAX)
            controller->pressed[event.cbutton.button] = event.cbutton.state == SDL_PRESSED;
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (OpenController* controller = controller_of(event.caxis.which);
            controller != nullptr && event.caxis.axis < SDL_CONTROLLER_AXIS_MAX)
            controller->axes[event.caxis.axis] = event.caxis.value;
        break;
    case SDL_CONTROLLERDEVICEREMAPPED:
        if (OpenController* controller = controller_of(event.cdevice.which)) {
            read_everything(*controller);
            relist();
        }
        break;
    case SDL_JOYBATTERYUPDATED:
        if (OpenController* controller = controller_of(event.jbattery.which)) {
            controller->power = controller_power_of(event.jbattery.level);
            relist();
        }
        break;
    default:
        break;
    }
}

std::optional<ControllerEvent> SdlControllerLibrary::next_event() {
    // One pump per drain: SDL_PollEvent would pump again for every event.
    if (pump_before_next_event_) {
        SDL_PumpEvents();
        pump_before_next_event_ = false;
    }
    SDL_Event event;
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
        pump_before_next_event_ = true;
        return std::nullopt;
    }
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
        SDL_GameControllerClose(found->second.handle);
        open_.erase(found);
        relist();
        return ControllerEvent{ControllerEvent::Kind::Disconnected,
                               gamepad_debug_id(event.cdevice.which)};
    }
    apply(event);
    return ControllerEvent{};
}

const std::vector<ConnectedController>& SdlControllerLibrary::controllers() {
    return listed_;
}

std::optional<ButtonReading> SdlControllerLibrary::button(std::int64_t id, GamepadButton button) {
    const OpenController* controller = find(id);
    auto sdl_button = sdl_button_of(button);
    if (controller == nullptr || !sdl_button || !controller->has_button[*sdl_button])
        return std::nullopt;
    // SDL holds the guide button's release event back for at least 250 ms
    // (so that event-driven programs see a tap); its polled state is current.
    bool pressed = *sdl_button == SDL_CONTROLLER_BUTTON_GUIDE
                       ? SDL_GameControllerGetButton(controller->handle, *sdl_button) != 0
                       : controller->pressed[*sdl_button];
    return ButtonReading{pressed, pressed ? 1.0f : 0.0f};
}

std::optional<float> SdlControllerLibrary::axis(std::int64_t id, GamepadAxis axis) {
    const OpenController* controller = find(id);
    auto sdl_axis = sdl_axis_of(axis);
    if (controller == nullptr || !sdl_axis || !controller->has_axis[sdl_axis->axis])
        return std::nullopt;
    float value = controller->axes[sdl_axis->axis] / kAxisRange;
    if (sdl_axis->flip)
        value = -value;
    return std::clamp(value, -1.0f, 1.0f);
}

} // namespace kestrelon
