#include "core/system/session_facts.h"

#include <algorithm>
#include <cctype>

namespace kestrelon {
namespace {

std::optional<std::string> non_empty(const EnvironmentReader& environment, std::string_view name) {
    auto value = environment(name);
    if (!value || value->empty())
        return std::nullopt;
    return value;
}

bool same_letters(std::string_view a, std::string_view b) {
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

} // namespace

SessionKind SessionFacts::session() const {
    if (wayland_display)
        return SessionKind::Wayland;
    if (x11_display)
        return SessionKind::X11;
    return SessionKind::None;
}

bool SessionFacts::offers(std::string_view interface) const {
    return wayland_globals &&
           std::ranges::find(*wayland_globals, interface) != wayland_globals->end();
}

bool SessionFacts::desktop_is(std::string_view name) const {
    if (!current_desktop)
        return false;
    std::string_view rest = *current_desktop;
    while (!rest.empty()) {
        std::size_t colon = rest.find(':');
        if (same_letters(rest.substr(0, colon), name))
            return true;
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return false;
}

std::string SessionFacts::session_text() const {
    std::string desktop = current_desktop ? " (" + *current_desktop + ")" : "";
    switch (session()) {
    case SessionKind::Wayland:
        return "the Wayland session " + *wayland_display + desktop;
    case SessionKind::X11:
        return "the X11 session " + *x11_display + desktop;
    case SessionKind::None:
        break;
    }
    return "no graphical session (neither WAYLAND_DISPLAY nor DISPLAY is set)";
}

SessionFacts session_facts_from(const EnvironmentReader& environment) {
    SessionFacts facts;
    facts.wayland_display = non_empty(environment, "WAYLAND_DISPLAY");
    facts.x11_display = non_empty(environment, "DISPLAY");
    facts.current_desktop = non_empty(environment, "XDG_CURRENT_DESKTOP");
    facts.sway_socket = non_empty(environment, "SWAYSOCK");
    facts.hyprland_signature = non_empty(environment, "HYPRLAND_INSTANCE_SIGNATURE");
    return facts;
}

} // namespace kestrelon
