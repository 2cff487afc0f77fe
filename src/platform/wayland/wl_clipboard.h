#pragma once

// The Wayland clipboard through wl-clipboard's programs (Debian's
// wl-clipboard), for desktops whose compositor lets a client set the
// selection (KWin): wl-paste reads the user's content, `wl-copy
// --paste-once` offers the text for one paste and ends once a window has
// taken it (the selection is then empty again), and a background wl-copy
// serves the user's content again afterwards, as the user's own copy would.

#include "core/input/clipboard.h"

namespace kestrelon {

// Fails when wl-copy or wl-paste is not installed.
ClipboardFactory wl_clipboard_factory();

} // namespace kestrelon
