#pragma once

// What the app finds out about the desktop session at start, before it
// chooses how keys reach the focused window and who names that window: the
// session's environment and, for a Wayland session, the protocol globals
// its compositor offers. Collected once by the composition root; the rules
// that decide from them are pure (output_backend.h, window_source_choice.h).
//
//     SessionFacts facts = session_facts_from(environment);
//     facts.wayland_globals = {"wl_seat", "zwp_virtual_keyboard_manager_v1"};

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

enum class SessionKind : std::uint8_t { Wayland, X11, None };

struct SessionFacts {
    // WAYLAND_DISPLAY, DISPLAY, XDG_CURRENT_DESKTOP; nullopt when unset or empty.
    std::optional<std::string> wayland_display;
    std::optional<std::string> x11_display;
    std::optional<std::string> current_desktop;
    // SWAYSOCK and HYPRLAND_INSTANCE_SIGNATURE: the compositors' own sockets.
    std::optional<std::string> sway_socket;
    std::optional<std::string> hyprland_signature;
    // The interface names the Wayland compositor advertises; nullopt when
    // there is no Wayland session or its display could not be reached (then
    // wayland_error says why).
    std::optional<std::vector<std::string>> wayland_globals;
    std::string wayland_error;
    // The user opted in to GNOME's internal remote-desktop interface (a
    // setting, read once at start), which needs no consent dialog.
    bool gnome_internal_input = false;

    SessionKind session() const;
    bool offers(std::string_view interface) const;
    // Whether XDG_CURRENT_DESKTOP names this desktop (a colon-separated list,
    // compared without regard to case: "ubuntu:GNOME" names "gnome").
    bool desktop_is(std::string_view name) const;
    // "the Wayland session wayland-1 (sway)", "the X11 session :0", "no
    // graphical session (neither WAYLAND_DISPLAY nor DISPLAY is set)".
    std::string session_text() const;
};

using EnvironmentReader = std::function<std::optional<std::string>(std::string_view name)>;

// The environment part of the facts; the globals are left for the caller.
SessionFacts session_facts_from(const EnvironmentReader& environment);

} // namespace kestrelon
