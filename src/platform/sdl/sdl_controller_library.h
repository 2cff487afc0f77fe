#pragma once

// The controller library on SDL2's GameController API. SDL brings the
// community mapping database and reads SDL_GAMECONTROLLERCONFIG itself; this
// class opens every device SDL recognises as a game controller, keeps them
// by instance id (so ids only grow and the lowest one is the oldest) and
// translates SDL's readings into the engine's conventions: sticks -1 to 1
// with Y positive upwards, triggers 0 to 1.
//
// Draining events pumps SDL once and takes the queued events one by one;
// each button, axis and battery event updates this class's copy of the
// controller's state as it is taken, so readings cost no call into SDL. The
// engine drains every 8 ms, and this keeps an idle tick nearly free.
//
// SDL keeps one global state per process: create at most one library at a
// time. It may be created on one thread and then used on another, but only
// by one thread at a time.

#include "core/engine/controller_library.h"
#include "core/result.h"

#include <SDL.h>

#include <array>
#include <bitset>
#include <map>
#include <memory>

namespace kestrelon {

class SdlControllerLibrary final : public ControllerLibrary {
public:
    // Initialises SDL's game-controller subsystem and opens the controllers
    // already connected. The error is SDL's own text.
    static Result<std::unique_ptr<SdlControllerLibrary>> create();
    ~SdlControllerLibrary() override;

    SdlControllerLibrary(const SdlControllerLibrary&) = delete;
    SdlControllerLibrary& operator=(const SdlControllerLibrary&) = delete;

    std::optional<ControllerEvent> next_event() override;
    const std::vector<ConnectedController>& controllers() override;
    std::optional<ButtonReading> button(std::int64_t id, GamepadButton button) override;
    std::optional<float> axis(std::int64_t id, GamepadAxis axis) override;

private:
    SdlControllerLibrary() = default;

    struct OpenController {
        SDL_GameController* handle = nullptr;
        std::string debug_id;
        std::string name;
        ControllerPower power;
        std::bitset<SDL_CONTROLLER_BUTTON_MAX> has_button;
        std::bitset<SDL_CONTROLLER_AXIS_MAX> has_axis;
        std::bitset<SDL_CONTROLLER_BUTTON_MAX> pressed;
        std::array<Sint16, SDL_CONTROLLER_AXIS_MAX> axes{};
    };

    // Opens the device at `device_index`; returns its instance id, or
    // nullopt when SDL cannot open it as a game controller.
    std::optional<SDL_JoystickID> open_device(int device_index);
    // Reads name, layout and state afresh (at opening and after a remap).
    static void read_everything(OpenController& controller);
    // Applies a button, axis or battery event to the copy it concerns.
    void apply(const SDL_Event& event);
    const OpenController* find(std::int64_t id) const;
    // Rebuilds the list controllers() hands out, when a controller comes,
    // goes or changes name or power: an idle tick then allocates nothing.
    void relist();

    std::map<SDL_JoystickID, OpenController> open_;
    std::vector<ConnectedController> listed_;
    bool pump_before_next_event_ = true;
};

// The one table from the library's layout to SDL's: nullopt where SDL has
// no such button or axis.
std::optional<SDL_GameControllerButton> sdl_button_of(GamepadButton button);
struct SdlAxis {
    SDL_GameControllerAxis axis;
    bool flip; // SDL's Y axes grow downwards; ours grow upwards.
};
std::optional<SdlAxis> sdl_axis_of(GamepadAxis axis);

// The battery reading of SDL's coarse power levels. SDL only says "at most
// 5/20/70/100 %", so each level reads as its upper bound; MAX is SDL's
// "fully charged".
ControllerPower controller_power_of(SDL_JoystickPowerLevel level);

} // namespace kestrelon
