#pragma once

// The automation pad's controller on SDL: a virtual joystick with the
// standard gamepad layout, attached to the same SDL the engine's controller
// library reads, so the engine sees it connect, press and disconnect like a
// real controller. Create and use it on the thread that owns the library.

#include "core/control/automation_pad.h"

namespace kestrelon {

VirtualPadFactory sdl_virtual_pad_factory();

} // namespace kestrelon
