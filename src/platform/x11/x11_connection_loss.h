#pragma once

// What happens when the X server goes away. Xlib's default answer prints a
// few lines from whichever thread noticed and calls exit(), which runs the
// process's destructors while other threads still use them. Instead, one
// clear line goes to standard error and the process ends at once: the keys
// its synthesiser held died with the server's state.

#include <string_view>

namespace kestrelon {

inline constexpr std::string_view kX11ConnectionLostText =
    "Kestrelon lost the connection to the X display and is exiting.";

// Installs the handler for every X connection of the process (Xlib keeps one
// handler per process). Call it after the toolkit opened its display, since
// GTK installs a handler of its own there.
void exit_cleanly_when_x11_connection_is_lost();

} // namespace kestrelon
