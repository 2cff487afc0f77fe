#pragma once

// Which platform services this session gets, from its environment
// (XDG_CURRENT_DESKTOP, WAYLAND_DISPLAY):
//   KDE Plasma on Wayland   KWin's fake input, KWin's window list
//   GNOME on Wayland        Mutter's remote desktop (when the user opted in
//                           to that GNOME-internal interface), the shell
//                           extension's focused window
//   anything else           XTest, EWMH (X11)
// One factory serves the whole app, so the GNOME session is shared.

#include "core/input/input_sink.h"
#include "core/settings/settings_store.h"
#include "core/window/window_context.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

// The setting that opts in to Mutter's own remote-desktop interface.
inline constexpr std::string_view kGnomeInternalInputKey = "gnomeInternalRemoteDesktop";

enum class DesktopSession { X11, KdeWayland, GnomeWayland };

DesktopSession current_desktop_session();

InputSinkFactory session_input_sinks(std::shared_ptr<SettingsStore> settings);
std::unique_ptr<WindowContextSource> session_window_source();

// Checked once at start on Wayland, where the desktop must grant input
// first (KWin offers fake input only to executables its desktop entries
// name; GNOME needs the user's choice): why keys cannot be sent, or nullopt
// when they can. On GNOME this opens the app's one input session.
std::optional<std::string> session_input_problem(const InputSinkFactory& sinks);

// Checked once at start on GNOME, where the focused window comes from
// Kestrelon's shell extension: what the user must do when it does not
// answer (enable it, after logging in again), or nullopt.
std::optional<std::string> session_window_problem();

} // namespace kestrelon
