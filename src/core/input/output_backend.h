#pragma once

// How keys and the mouse reach the focused window, chosen once at start
// from the session's facts: one row per path, tried in table order, the
// first that serves wins. Wayland paths serve only a Wayland session; XTest
// serves an X11 session, and a Wayland session only as the last resort
// (through XWayland it reaches X11 windows only).
//
//     OutputChoice choice = choose_output_backend(facts);
//     log.info(keys_route_line(choice));
//     // "⌨ Keys go to the focused window through: the wlroots virtual keyboard ..."
//
// Adding a path: a value of OutputBackend, a row in kOutputBackends (output_backend.cpp)
// in the order it should be tried, and the sink (and window source) the
// composition root builds for it (src/app/backend/session_backends.cpp).

#include "core/system/session_facts.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrelon {

enum class OutputBackend : std::uint8_t {
    Wlroots,       // zwp_virtual_keyboard_manager_v1 + zwlr_virtual_pointer_manager_v1
    Kde,           // KWin's org_kde_kwin_fake_input (granted by the desktop entry)
    GnomeInternal, // Mutter's own remote desktop over D-Bus (opted in to in Settings)
    GnomePortal,   // the XDG RemoteDesktop portal (the user allows it in a dialog)
    X11,           // XTest
};

struct OutputBackendRow {
    OutputBackend backend;
    // Serves only a Wayland session (XTest also serves X11 sessions).
    bool wayland_only;
    // Whether this path works in the session.
    bool (*serves)(const SessionFacts& facts);
    // The log line's name for the path.
    std::string_view name;
    // What is missing when it does not serve, for the no-path text (empty:
    // another row says it).
    std::string_view missing;
};

// The rows in the order they are tried.
std::span<const OutputBackendRow> output_backend_rows();

struct OutputChoice {
    // The serving path; nullopt when none serves.
    std::optional<OutputBackend> backend;
    // The chosen path's name, or why no path serves: one line that names the
    // session and what is missing.
    std::string text;
};

OutputChoice choose_output_backend(const SessionFacts& facts);

// "⌨ Keys go to the focused window through: " and the path's name, or
// "nothing: " and the reason.
std::string keys_route_line(const OutputChoice& choice);

} // namespace kestrelon
