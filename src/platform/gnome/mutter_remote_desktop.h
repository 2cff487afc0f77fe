#pragma once

// Keys and the pointer on GNOME (Mutter) through Mutter's own
// org.gnome.Mutter.RemoteDesktop: a GNOME-internal interface that asks no
// consent, which is why the app uses it only when the user opts in (and
// the tests use it). One remote-desktop session serves the whole app: it
// lives on a private bus connection and ends with it, so every sink the
// factory opens shares the one session (and its lock). Mutter drops the
// first key after a session starts, so starting sends a harmless Shift.
// Keys go as evdev keycodes through the seat's keymap (EvdevInputSink).

#include "core/input/input_sink.h"

namespace kestrelon {

// The factory for the private path: the session starts with the first sink.
InputSinkFactory mutter_input_sink_factory();

} // namespace kestrelon
