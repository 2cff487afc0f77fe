#include "app/backend/desktop_session.h"

#include "platform/gnome/gnome_shell_window_source.h"
#include "platform/gnome/mutter_remote_desktop.h"
#include "platform/kde/kwin_fake_input_sink.h"
#include "platform/kde/plasma_window_source.h"
#include "platform/x11/x11_input_sink.h"
#include "platform/x11/x11_window_source.h"

#include <cstdlib>

namespace kestrelon {
namespace {

constexpr std::string_view kNoGnomeInputText =
    "Kestrelon cannot send keys on GNOME yet without its GNOME-internal input: turn on "
    "\"Use GNOME's internal remote-desktop interface\" in Settings";

bool opted_in_to_mutter(const SettingsStore& settings) {
    const std::optional<Json> value = settings.get(kGnomeInternalInputKey);
    return value && value->is_boolean() && value->get<bool>();
}

InputSinkFactory gnome_input_sinks(std::shared_ptr<SettingsStore> settings) {
    return
        [settings, mutter = mutter_input_sink_factory()]() -> Result<std::unique_ptr<InputSink>> {
            if (!opted_in_to_mutter(*settings))
                return fail(std::string(kNoGnomeInputText));
            return mutter();
        };
}

} // namespace

DesktopSession current_desktop_session() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!desktop || !wayland || !*wayland)
        return DesktopSession::X11;
    const std::string_view names(desktop);
    if (names.find("KDE") != std::string_view::npos)
        return DesktopSession::KdeWayland;
    if (names.find("GNOME") != std::string_view::npos)
        return DesktopSession::GnomeWayland;
    return DesktopSession::X11;
}

InputSinkFactory session_input_sinks(std::shared_ptr<SettingsStore> settings) {
    switch (current_desktop_session()) {
    case DesktopSession::KdeWayland:
        return kwin_input_sink_factory();
    case DesktopSession::GnomeWayland:
        return gnome_input_sinks(std::move(settings));
    case DesktopSession::X11:
        break;
    }
    return x11_input_sink_factory();
}

std::unique_ptr<WindowContextSource> session_window_source() {
    switch (current_desktop_session()) {
    case DesktopSession::KdeWayland:
        return std::make_unique<PlasmaWindowSource>();
    case DesktopSession::GnomeWayland:
        return std::make_unique<GnomeShellWindowSource>();
    case DesktopSession::X11:
        break;
    }
    return std::make_unique<X11WindowSource>();
}

std::optional<std::string> session_input_problem(const InputSinkFactory& sinks) {
    if (current_desktop_session() == DesktopSession::X11)
        return std::nullopt;
    auto sink = sinks();
    if (!sink)
        return sink.error();
    return std::nullopt;
}

std::optional<std::string> session_window_problem() {
    if (current_desktop_session() != DesktopSession::GnomeWayland)
        return std::nullopt;
    GnomeShellWindowSource shell;
    (void)shell.foreground_window();
    if (shell.unavailable_reason().empty())
        return std::nullopt;
    return shell.unavailable_reason();
}

} // namespace kestrelon
