#pragma once

// The platform behind keys, the mouse and the window context, chosen once at
// start: the session's facts are read (the environment, and the Wayland
// compositor's globals), the pure rules pick a row of each table
// (core/input/output_backend.h, core/window/window_source_choice.h), and
// this file builds what the chosen rows name. With no output path the sink
// factory fails with the text that names the session and what is missing,
// so every direct input command and the engine say why.
//
//     SessionBackends session = open_session_backends();
//     log.info(keys_route_line(session.output));

#include "core/input/clipboard.h"
#include "core/input/input_consent.h"
#include "core/input/input_sink.h"
#include "core/input/output_backend.h"
#include "core/log_sink.h"
#include "core/system/session_facts.h"
#include "core/window/window_source_choice.h"
#include "core/window/window_source_factory.h"
#include "platform/gnome/portal_remote_desktop.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrelon {

struct SessionBackends {
    SessionFacts facts;
    OutputChoice output;
    WindowSourceChoice windows;
    // Opens a sink of the chosen path; fails with output.text without one.
    InputSinkFactory input_sinks;
    // The desktop's consent dialog where keys need the user's leave first
    // (GNOME's portal); null elsewhere.
    std::shared_ptr<InputConsentPrompt> input_consent;
    // The clipboard that pastes text the chosen path cannot type: KDE's
    // (wlr-data-control), GNOME Shell's (through Kestrelon's extension); empty
    // where every character types (X11, wlroots).
    ClipboardFactory clipboards;
    // The chosen window source, shared by the commands.
    std::shared_ptr<WindowContextSource> window_source;
    // A window source of its own for the engine thread's terminal Alt rule,
    // which is an X11 matter (xterm's 8-bit meta): empty outside X11 output.
    WindowSourceFactory terminal_windows;
    // The window source the focused-tool follower's thread uses: one of its
    // own on X11, the shared one where that answers from pushed events
    // under a lock (sway); null where neither holds (GNOME, KDE: no
    // process ids there either).
    std::shared_ptr<WindowContextSource> follow_windows;
};

// Reads the session's facts from the process environment and the compositor.
SessionFacts probe_session_facts();

struct SessionOptions {
    // The app's data folder, where the portal's restore token is kept.
    std::filesystem::path data_folder;
    // The app's window asks for consent; a one-shot command asks when it
    // first needs a sink, and waits for the answer.
    ConsentWait consent_wait = ConsentWait::No;
    // Hears what goes wrong later on the platform's own threads (a restore
    // token that could not be stored); must outlive the session.
    LogSink* log = nullptr;
};

// Builds the chosen rows' platform parts.
SessionBackends open_session_backends(SessionFacts facts, const SessionOptions& options = {});

// Checked once at start where the desktop must grant input first (KWin
// offers fake input only to executables its desktop entries name; Mutter's
// internal interface must answer): why keys cannot be sent, or nullopt when
// they can. On GNOME this opens the app's one input session; the portal's
// consent is the window's to ask, so it is not checked here.
std::optional<std::string> input_problem_at_start(const SessionBackends& session);

// Checked once at start on GNOME, where the focused window comes from
// Kestrelon's shell extension, and on KDE, where KWin offers its window list
// only to granted executables: what the user must do when the source does
// not answer (enable the extension after logging in again; fix the desktop
// entry), or nullopt.
std::optional<std::string> window_problem_at_start(const SessionBackends& session);

} // namespace kestrelon
