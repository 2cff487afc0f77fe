#pragma once

// Who names the focused window, chosen once at start from the session's
// facts: one row per source, the first that serves wins. A Wayland
// session's focus is never asked of the X server (EWMH there names only
// XWayland windows, so it would answer for a window the user is not in);
// without a Wayland source the answer is the empty-window record.
//
// Adding a source: a value of WindowSource, a row in kWindowSources
// (window_source_choice.cpp), and what the composition root builds for it
// (src/app/backend/session_backends.cpp).

#include "core/system/session_facts.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestrelon {

enum class WindowSource : std::uint8_t {
    SwayIpc,         // the focused node of sway's tree, window events pushed
    PlasmaWindows,   // KWin's org_kde_plasma_window_management
    GnomeShell,      // the GNOME Shell extension's focused window
    ForeignToplevel, // zwlr_foreign_toplevel_manager_v1: app id and title, no pid
    Ewmh,            // _NET_ACTIVE_WINDOW on the X display
    None,            // the empty-window record
};

struct WindowSourceRow {
    WindowSource source;
    SessionKind session; // the only session it serves
    bool (*serves)(const SessionFacts& facts);
    std::string_view name; // for the log line
};

std::span<const WindowSourceRow> window_source_rows();

struct WindowSourceChoice {
    WindowSource source = WindowSource::None;
    std::string name;
};

WindowSourceChoice choose_window_source(const SessionFacts& facts);

// "🪟 The focused window is named by: " and the source's name.
std::string window_source_line(const WindowSourceChoice& choice);

} // namespace kestrelon
