#pragma once

// A game controller that exists only inside this process: SDL's virtual
// joystick with the standard gamepad layout (15 buttons, 6 axes), which SDL
// maps automatically as a game controller. Tests and benchmarks drive the
// real controller library with it; SDL needs no display for it.
//
//     auto pad = TRY(SdlVirtualController::attach("Test pad"));
//     pad->set_button(SDL_CONTROLLER_BUTTON_A, true);
//
// Setters are safe from any thread (SDL locks its joystick list); the change
// becomes visible to readers at SDL's next event pump.

#include "core/result.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

namespace kestrelon {

struct VirtualControllerIds {
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
};

class SdlVirtualController {
public:
    static Result<std::unique_ptr<SdlVirtualController>> attach(const std::string& name,
                                                                VirtualControllerIds ids = {});
    // Detaches the device if it is still attached.
    ~SdlVirtualController();

    SdlVirtualController(const SdlVirtualController&) = delete;
    SdlVirtualController& operator=(const SdlVirtualController&) = delete;

    void set_button(SDL_GameControllerButton button, bool pressed);
    // Raw SDL values: sticks -32768 (left/up) to 32767, triggers 0 to 32767.
    void set_axis(SDL_GameControllerAxis axis, std::int16_t value);
    // Unplugs the device; further setters do nothing.
    void detach();

    SDL_JoystickID instance_id() const { return instance_id_; }
    // SDL's GUID text, the first field of a mapping line.
    std::string guid() const;

private:
    SdlVirtualController() = default;

    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID instance_id_ = -1;
};

} // namespace kestrelon
