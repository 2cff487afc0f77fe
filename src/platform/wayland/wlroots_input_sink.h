#pragma once

// The input sink on wlroots compositors (sway, Hyprland, labwc, river,
// niri ...): a virtual keyboard (zwp_virtual_keyboard_manager_v1) with our
// own uploaded keymap (wayland_keymap.h) and a virtual pointer
// (zwlr_virtual_pointer_manager_v1), on a Wayland connection of their own
// (the GTK window's connection is not touched).
//
// The keyboard is long-lived: created at the first sink, shared by every
// sink after it (the engine's and each direct input command's), and kept
// for the life of the process. Right after creation the compositor drops
// the first key about half of the time, so creation waits 50 ms before the
// first key goes out. wlroots does not derive the modifier state from
// modifier keys of a virtual keyboard, so every modifier key is followed
// by an explicit `modifiers` request.
//
// A sink releases every key and button it still holds when it is destroyed.

#include "core/input/input_sink.h"

namespace kestrelon {

// Sinks sharing one connection and one keyboard, opened at the first call.
InputSinkFactory wlroots_input_sink_factory(std::string display_name);

} // namespace kestrelon
