#include "core/window/window_source_choice.h"

#include <array>

namespace kestrelon {
namespace {

bool has_sway_socket(const SessionFacts& facts) {
    return facts.sway_socket.has_value();
}

bool is_kde(const SessionFacts& facts) {
    return facts.desktop_is("KDE");
}

bool is_gnome(const SessionFacts& facts) {
    return facts.desktop_is("GNOME");
}

bool offers_foreign_toplevel(const SessionFacts& facts) {
    return facts.offers("zwlr_foreign_toplevel_manager_v1");
}

bool has_x_display(const SessionFacts& facts) {
    return facts.x11_display.has_value();
}

// Wayland sources first (each serves only a Wayland session).
constexpr std::array kWindowSources{
    WindowSourceRow{WindowSource::SwayIpc, SessionKind::Wayland, has_sway_socket,
                    "sway's IPC socket (SWAYSOCK)"},
    WindowSourceRow{WindowSource::PlasmaWindows, SessionKind::Wayland, is_kde,
                    "KWin's window list (org_kde_plasma_window_management)"},
    WindowSourceRow{WindowSource::GnomeShell, SessionKind::Wayland, is_gnome,
                    "the GNOME Shell extension's focused window"},
    WindowSourceRow{WindowSource::ForeignToplevel, SessionKind::Wayland, offers_foreign_toplevel,
                    "the compositor's zwlr_foreign_toplevel_manager_v1 (no process ids)"},
    WindowSourceRow{WindowSource::Ewmh, SessionKind::X11, has_x_display,
                    "the X window manager (_NET_ACTIVE_WINDOW)"},
};

} // namespace

std::span<const WindowSourceRow> window_source_rows() {
    return kWindowSources;
}

WindowSourceChoice choose_window_source(const SessionFacts& facts) {
    for (const WindowSourceRow& row : kWindowSources) {
        if (row.session == facts.session() && row.serves(facts))
            return WindowSourceChoice{row.source, std::string(row.name)};
    }
    return WindowSourceChoice{WindowSource::None, "nothing in " + facts.session_text() +
                                                      " (the window context answers \"Unknown\")"};
}

std::string window_source_line(const WindowSourceChoice& choice) {
    return "🪟 The focused window is named by: " + choice.name;
}

} // namespace kestrelon
