#include "app/backend/session_backends.h"

#include "platform/gnome/gnome_shell_clipboard.h"
#include "platform/gnome/gnome_shell_window_source.h"
#include "platform/gnome/mutter_remote_desktop.h"
#include "platform/kde/kwin_fake_input_sink.h"
#include "platform/kde/plasma_window_source.h"
#include "platform/posix/executable_directory.h"
#include "platform/posix/process_environment.h"
#include "platform/wayland/clipboard_keeper.h"
#include "platform/wayland/data_control_clipboard.h"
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

// The clipboard through data control, whose keeper is installed beside the
// running executable.
ClipboardFactory data_control_clipboards() {
    auto directory = executable_directory();
    if (!directory) {
        return [reason = directory.error()]() -> Result<std::unique_ptr<Clipboard>> {
            return fail("could not find the clipboard keeper: " + reason);
        };
    }
    return data_control_clipboard_factory(*directory + "/" + std::string(kClipboardKeeperName));
}

constexpr const char* kRestoreTokenFile = "remote-desktop-restore-token";

InputSinkFactory input_sinks_for(SessionBackends& session, const SessionFacts& facts,
                                 const SessionOptions& options) {
    const OutputChoice& choice = session.output;
    if (!choice.backend)
        return unavailable_sinks(choice.text);
    switch (*choice.backend) {
    case OutputBackend::Wlroots:
        return wlroots_input_sink_factory(*facts.wayland_display);
    case OutputBackend::Kde:
        return kwin_input_sink_factory();
    case OutputBackend::GnomeInternal:
        return mutter_input_sink_factory();
    case OutputBackend::GnomePortal: {
        auto portal =
            PortalRemoteDesktop::create(options.data_folder / kRestoreTokenFile, options.log);
        session.input_consent = portal;
        return portal->sinks(options.consent_wait);
    }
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

SessionBackends open_session_backends(SessionFacts facts, const SessionOptions& options) {
    SessionBackends session;
    session.output = choose_output_backend(facts);
    session.windows = choose_window_source(facts);
    session.input_sinks = input_sinks_for(session, facts, options);
    session.window_source = window_source_for(session.windows, facts);
    if (session.output.backend == OutputBackend::Kde)
        session.clipboards = data_control_clipboards();
    if (session.output.backend == OutputBackend::GnomePortal ||
        session.output.backend == OutputBackend::GnomeInternal)
        session.clipboards = gnome_shell_clipboard_factory();
    if (session.output.backend == OutputBackend::X11) {
        session.terminal_windows = [] {
            return std::make_unique<X11WindowSource>();
        };
    }
    // The follower asks from a thread of its own, so it gets a connection of
    // its own where the page's source is not safe to share.
    switch (session.windows.source) {
    case WindowSource::Ewmh:
        session.follow_windows = std::make_shared<X11WindowSource>();
        break;
    case WindowSource::SwayIpc:
        session.follow_windows = session.window_source;
        break;
    case WindowSource::PlasmaWindows:
        session.follow_windows = std::make_shared<PlasmaWindowSource>();
        break;
    case WindowSource::GnomeShell:
        session.follow_windows = std::make_shared<GnomeShellWindowSource>();
        break;
    case WindowSource::ForeignToplevel: // no process ids
    case WindowSource::None:
        break;
    }
    session.facts = std::move(facts);
    return session;
}

std::optional<std::string> input_problem_at_start(const SessionBackends& session) {
    if (session.output.backend != OutputBackend::Kde &&
        session.output.backend != OutputBackend::GnomeInternal)
        return std::nullopt;
    auto sink = session.input_sinks();
    if (!sink)
        return sink.error();
    return std::nullopt;
}

std::optional<std::string> window_problem_at_start(const SessionBackends& session) {
    std::string reason;
    if (session.windows.source == WindowSource::GnomeShell) {
        GnomeShellWindowSource shell;
        (void)shell.foreground_window(); // asked only for its reason
        reason = shell.unavailable_reason();
    } else if (session.windows.source == WindowSource::PlasmaWindows) {
        PlasmaWindowSource plasma;
        (void)plasma.foreground_window(); // asked only for its reason
        reason = plasma.unavailable_reason();
    }
    if (reason.empty())
        return std::nullopt;
    return reason;
}

} // namespace kestrelon
