#pragma once

// Which profile the tool in a focused terminal window asks for, found by
// walking the process tree under the window's process:
// - the foreground job of each shell is followed down (background jobs are
//   not what the window shows), the deepest tool or shell decides;
// - a tmux client leads to the active pane of the session it shows, asked
//   of tmux with the client's terminal (or remembered while the terminal
//   has not woken since);
// - a terminal process serving several windows or tabs (gnome-terminal-server,
//   konsole, any terminal with more than one session under it, such as a
//   kitty with two tabs or `kitty --single-instance` with two windows)
//   cannot tell which of them is focused: only a title the tool sets itself
//   decides there, never a guess;
// - kitty's prewarm helper (a copy of kitty with no terminal) is no session,
//   the kittens it forks are: a kitty window with one shell is walked like
//   an xterm, one showing a kitten over its shell goes by the title.
// A tool gives its profile, a plain shell the terminal profile, anything
// else (an editor, a process that ended, no answer) nullopt: leave the
// profile as it is.
//
//     xterm ─ bash ─ node (comm "claude")          -> Profile::Claude
//     xterm ─ bash ─ tmux client  ⇢  pane bash ─ codex -> Profile::Codex

#include "core/adapters/process_launcher.h"
#include "core/vocabulary.h"
#include "core/window/active_pane_memo.h"
#include "core/window/process_table.h"

#include <optional>
#include <string>

namespace kestrelon {

struct TerminalWindow {
    // The process that owns the window (X11 _NET_WM_PID).
    ProcessId pid = 0;
    std::string title;
};

// Where the search asks tmux: the launcher and the PATH it looks tmux up in;
// with a memo kept from one search to the next, tmux is asked again only
// once the terminal has woken (active_pane_memo.h).
struct TmuxAccess {
    ProcessLauncher& launcher;
    std::optional<std::string> search_path;
    ActivePaneMemo* memo = nullptr;
};

std::optional<Profile> profile_of_focused_terminal(const TerminalWindow& window,
                                                   ProcessTable& processes, const TmuxAccess& tmux);

} // namespace kestrelon
