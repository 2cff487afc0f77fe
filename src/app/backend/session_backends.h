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

#include "core/input/input_sink.h"
#include "core/input/output_backend.h"
#include "core/settings/settings_store.h"
#include "core/system/session_facts.h"
#include "core/window/window_source_choice.h"
#include "core/window/window_source_factory.h"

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
    // The chosen window source, shared by the commands.
    std::shared_ptr<WindowContextSource> window_source;
    // A window source of its own for the engine thread's terminal Alt rule,
    // which is an X11 matter (xterm's 8-bit meta): empty outside X11 output.
    WindowSourceFactory terminal_windows;
};

// Reads the session's facts from the process environment and the compositor.
SessionFacts probe_session_facts();

// Builds the chosen rows' platform parts; the settings decide whether
// GNOME's internal input may be used (null: it may not).
SessionBackends open_session_backends(SessionFacts facts,
                                      std::shared_ptr<SettingsStore> settings = nullptr);

// Checked once at start where the desktop must grant input first (KWin
// offers fake input only to executables its desktop entries name; GNOME
// needs the user's choice): why keys cannot be sent, or nullopt when they
// can. On GNOME this opens the app's one input session.
std::optional<std::string> input_problem_at_start(const SessionBackends& session);

// Checked once at start on GNOME, where the focused window comes from
// Kestrelon's shell extension: what the user must do when it does not
// answer (enable it, after logging in again), or nullopt.
std::optional<std::string> window_problem_at_start(const SessionBackends& session);

} // namespace kestrelon
