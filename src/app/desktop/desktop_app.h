#pragma once

// Runs the desktop app: opens the display, builds the application context
// (configuration and embedded page), runs the start-up step (settings store,
// terminal variant, controller library, engine thread), then shows the main
// window and the tray icon and runs the GTK main loop until the window
// closes. Returns the process's exit status.

namespace kestrelon {

int run_desktop_app(int argc, char** argv);

} // namespace kestrelon
