#include "core/input/output_backend.h"

#include <array>

namespace kestrelon {
namespace {

bool offers_virtual_keyboard(const SessionFacts& facts) {
    return facts.offers("zwp_virtual_keyboard_manager_v1");
}

bool is_kde(const SessionFacts& facts) {
    return facts.desktop_is("KDE");
}

bool is_gnome(const SessionFacts& facts) {
    return facts.desktop_is("GNOME");
}

bool is_gnome_opted_in_to_internal_input(const SessionFacts& facts) {
    return is_gnome(facts) && facts.gnome_internal_input;
}

bool has_x_display(const SessionFacts& facts) {
    return facts.x11_display.has_value();
}

// Tried in this order: the Wayland paths (wlroots' virtual keyboard, then
// KWin's and GNOME's, which neither offers) come before XTest. On GNOME the
// portal serves unless the user opted in to Mutter's internal interface.
constexpr std::array kOutputBackends{
    OutputBackendRow{OutputBackend::Wlroots, true, offers_virtual_keyboard,
                     "the wlroots virtual keyboard (zwp_virtual_keyboard_manager_v1)",
                     "the compositor offers no zwp_virtual_keyboard_manager_v1"},
    OutputBackendRow{OutputBackend::Kde, true, is_kde,
                     "KWin's fake input (org_kde_kwin_fake_input)",
                     "the desktop is not KDE Plasma"},
    OutputBackendRow{OutputBackend::GnomeInternal, true, is_gnome_opted_in_to_internal_input,
                     "Mutter's internal remote desktop (org.gnome.Mutter.RemoteDesktop)",
                     ""}, // the portal's row says what a non-GNOME session lacks
    OutputBackendRow{OutputBackend::GnomePortal, true, is_gnome,
                     "the remote-desktop portal (org.freedesktop.portal.RemoteDesktop)",
                     "the desktop is not GNOME"},
    OutputBackendRow{OutputBackend::X11, false, has_x_display, "XTest on the X display",
                     "DISPLAY is not set for XTest"},
};

bool considered(const OutputBackendRow& row, const SessionFacts& facts) {
    return facts.session() == SessionKind::Wayland || !row.wayland_only;
}

std::string route_name(const OutputBackendRow& row, const SessionFacts& facts) {
    std::string name(row.name);
    if (row.backend == OutputBackend::X11 && facts.session() == SessionKind::Wayland)
        name += " " + *facts.x11_display + " (only X11 windows of this Wayland session get keys)";
    return name;
}

std::string no_path_text(const SessionFacts& facts) {
    std::string text = "Keys cannot reach the focused window in " + facts.session_text();
    if (facts.session() == SessionKind::None)
        return text;
    std::string separator = ": ";
    if (facts.session() == SessionKind::Wayland && !facts.wayland_globals) {
        text += separator + "cannot connect to " + *facts.wayland_display + " (" +
                facts.wayland_error + ")";
        separator = ", ";
    }
    for (const OutputBackendRow& row : kOutputBackends) {
        if (!considered(row, facts))
            continue;
        if (row.wayland_only && !facts.wayland_globals)
            continue; // the connection failure above says it all
        if (row.missing.empty())
            continue;
        text += separator + std::string(row.missing);
        separator = ", ";
    }
    return text;
}

} // namespace

std::span<const OutputBackendRow> output_backend_rows() {
    return kOutputBackends;
}

OutputChoice choose_output_backend(const SessionFacts& facts) {
    for (const OutputBackendRow& row : kOutputBackends) {
        if (considered(row, facts) && row.serves(facts))
            return OutputChoice{row.backend, route_name(row, facts)};
    }
    return OutputChoice{std::nullopt, no_path_text(facts)};
}

std::string keys_route_line(const OutputChoice& choice) {
    std::string line = "⌨ Keys go to the focused window through: ";
    return line + (choice.backend ? choice.text : "nothing. " + choice.text);
}

} // namespace kestrelon
