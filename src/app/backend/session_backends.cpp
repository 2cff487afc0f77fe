#include "app/backend/session_backends.h"

#include "app/backend/desktop_session.h"
#include "platform/gnome/gnome_shell_window_source.h"
#include "platform/kde/kwin_fake_input_sink.h"
#include "platform/kde/plasma_window_source.h"
#include "platform/posix/process_environment.h"
#include "platform/wayland/foreign_toplevel_window_source.h"
#include "platform/wayland/sway_window_source.h"
#include "platform/wayland/wayland_globals.h"
#include "platform/wayland/wlroots_input_sink.h"
#include "platform/x11/x11_input_sink.h"
#include "platform/x11/x11_window_source.h"

namespace kestrelon {
namespace {

// The empty-window record's source: a session nobody can answer for.
class NoWindowSource final : public WindowContextSource {
public:
    std::optional<ForegroundWindow> foreground_window() override { return std::nullopt; }
};

InputSinkFactory unavailable_sinks(std::string reason) {
    return [reason]() -> Result<std::unique_ptr<InputSink>> {
        return fail(reason);
    };
}

InputSinkFactory input_sinks_for(const OutputChoice& choice, const SessionFacts& facts,
                                 std::shared_ptr<SettingsStore> settings) {
    if (!choice.backend)
        return unavailable_sinks(choice.text);
    switch (*choice.backend) {
    case OutputBackend::Wlroots:
        return wlroots_input_sink_factory(*facts.wayland_display);
    case OutputBackend::Kde:
        return kwin_input_sink_factory();
    case OutputBackend::Gnome:
        return gnome_input_sinks(std::move(settings));
    case OutputBackend::X11:
        return x11_input_sink_factory();
    }
    return unavailable_sinks(choice.text);
}

// A source that cannot be opened answers nothing, and says why once.
std::shared_ptr<WindowContextSource> window_source_for(WindowSourceChoice& choice,
                                                       const SessionFacts& facts) {
    switch (choice.source) {
    case WindowSource::SwayIpc: {
        auto sway = SwayWindowSource::open(*facts.sway_socket);
        if (sway)
            return std::move(*sway);
        choice.name += ", which failed: " + sway.error();
        break;
    }
    case WindowSource::PlasmaWindows:
        return std::make_shared<PlasmaWindowSource>();
    case WindowSource::GnomeShell:
        return std::make_shared<GnomeShellWindowSource>();
    case WindowSource::ForeignToplevel: {
        auto toplevels = ForeignToplevelWindowSource::open(*facts.wayland_display);
        if (toplevels)
            return std::move(*toplevels);
        choice.name += ", which failed: " + toplevels.error();
        break;
    }
    case WindowSource::Ewmh:
        return std::make_shared<X11WindowSource>();
    case WindowSource::None:
        break;
    }
    return std::make_shared<NoWindowSource>();
}

} // namespace

SessionFacts probe_session_facts() {
    SessionFacts facts = session_facts_from(process_environment);
    if (facts.session() != SessionKind::Wayland)
        return facts;
    if (auto connection = WaylandGlobals::connect())
        facts.wayland_globals = (*connection)->interfaces();
    else
        facts.wayland_error = connection.error();
    return facts;
}

SessionBackends open_session_backends(SessionFacts facts, std::shared_ptr<SettingsStore> settings) {
    SessionBackends session;
    session.output = choose_output_backend(facts);
    session.windows = choose_window_source(facts);
    session.input_sinks = input_sinks_for(session.output, facts, std::move(settings));
    session.window_source = window_source_for(session.windows, facts);
    if (session.output.backend == OutputBackend::X11) {
        session.terminal_windows = [] {
            return std::make_unique<X11WindowSource>();
        };
    }
    session.facts = std::move(facts);
    return session;
}

std::optional<std::string> input_problem_at_start(const SessionBackends& session) {
    if (session.output.backend != OutputBackend::Kde &&
        session.output.backend != OutputBackend::Gnome)
        return std::nullopt;
    auto sink = session.input_sinks();
    if (!sink)
        return sink.error();
    return std::nullopt;
}

std::optional<std::string> window_problem_at_start(const SessionBackends& session) {
    if (session.windows.source != WindowSource::GnomeShell)
        return std::nullopt;
    GnomeShellWindowSource shell;
    (void)shell.foreground_window(); // asked only for its reason
    if (shell.unavailable_reason().empty())
        return std::nullopt;
    return shell.unavailable_reason();
}

} // namespace kestrelon
