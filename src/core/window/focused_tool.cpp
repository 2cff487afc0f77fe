#include "core/window/focused_tool.h"

#include "core/window/tool_signatures.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <string_view>

namespace kestrelon {
namespace {

// Terminals whose one process serves many windows: the tree under it mixes
// them all. (A terminal with tabs or splits, or one whose single instance
// holds several windows, as `kitty --single-instance` does, is caught by its
// several sessions instead.)
constexpr std::array<std::string_view, 12> kSharedTerminalServers{
    "gnome-terminal-server", "gnome-terminal-", "konsole", "kgx",
    "ptyxis-agent",          "wezterm-gui",     "urxvtd",  "xfce4-terminal",
    "mate-terminal",         "tilix",           "guake",   "yakuake"};

// Terminals that fork a helper beside their sessions: kitty forks, at start,
// a copy of itself with no terminal (its prewarm process), and every kitten
// a window runs (an overlay, a kitten window) is forked from that copy as a
// session on a terminal of its own. The helper is no session; what it
// forks is.
constexpr std::array<std::string_view, 1> kTerminalsWithHelpers{"kitty"};

// Bounds against a runaway or cyclic table (a pid reused mid-walk).
constexpr int kMaxDepth = 24;
constexpr int kMaxVisits = 256;

// What a subtree shows, weakest first: the stronger of two wins.
enum class Finding : std::uint8_t { Nothing, Other, Shell, Tool };

struct Verdict {
    Finding finding = Finding::Nothing;
    std::optional<Profile> tool;
};

template <std::size_t N>
bool is_listed(const ProcessRecord& terminal, const std::array<std::string_view, N>& names) {
    const auto listed = [&](std::string_view name) {
        return std::ranges::find(names, name) != names.end();
    };
    return listed(terminal.command_name) ||
           (terminal.executable_name && listed(*terminal.executable_name));
}

bool is_shared_server(const ProcessRecord& terminal) {
    return is_listed(terminal, kSharedTerminalServers);
}

// The helper is the terminal's own copy: the same command and executable,
// and no terminal of its own (each session has one).
bool is_helper_of(const ProcessRecord& terminal, const ProcessRecord& child) {
    return is_listed(terminal, kTerminalsWithHelpers) && child.terminal == 0 &&
           child.command_name == terminal.command_name &&
           child.executable_name == terminal.executable_name;
}

// The tmux options that choose the server: -L NAME and -S PATH, from the
// client's arguments up to its command.
std::vector<std::string> server_options_of(const ProcessRecord& client) {
    std::vector<std::string> options;
    const auto& args = client.arguments;
    for (std::size_t i = 1; i < args.size() && args[i].starts_with('-'); ++i) {
        const std::string& option = args[i];
        const bool takes_value =
            option.size() == 2 && std::string_view("cfLST").contains(option[1]);
        if (!takes_value)
            continue;
        if (i + 1 >= args.size())
            break;
        if (option == "-L" || option == "-S")
            options.insert(options.end(), {option, args[i + 1]});
        ++i;
    }
    return options;
}

std::optional<ProcessId> parse_pid(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    ProcessId pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (error != std::errc{} || end != text.data() + text.size() || pid == 0)
        return std::nullopt;
    return pid;
}

class TreeWalk {
public:
    TreeWalk(ProcessTable& processes, const TmuxAccess& tmux, ProcessId terminal)
        : processes_(processes), tmux_(tmux), terminal_(terminal) {}

    Verdict visit(ProcessId pid, int depth) {
        if (depth > kMaxDepth || ++visits_ > kMaxVisits)
            return {};
        const auto process = processes_.process(pid);
        if (!process)
            return {}; // ended mid-walk
        const ProcessRole role = role_of(*process);
        switch (role.kind) {
        case ProcessKind::Tool:
            return {Finding::Tool, role.tool};
        case ProcessKind::TmuxClient:
            return visit_active_pane(*process, depth);
        case ProcessKind::Shell:
        case ProcessKind::Other:
            break;
        }
        const Verdict below = visit_foreground_children(*process, depth);
        if (below.finding >= Finding::Other)
            return below;
        return {role.kind == ProcessKind::Shell ? Finding::Shell : Finding::Other, std::nullopt};
    }

    // The sessions under the terminal's own process: its children, where a
    // helper of the terminal's stands for what it has forked. A child that
    // cannot be read counts: nothing says it is no session.
    std::vector<ProcessId> sessions_of(const ProcessRecord& terminal) {
        std::vector<ProcessId> sessions;
        for (const ProcessId child_pid : processes_.children(terminal.pid)) {
            const auto child = processes_.process(child_pid);
            if (child && is_helper_of(terminal, *child))
                std::ranges::copy(processes_.children(child_pid), std::back_inserter(sessions));
            else
                sessions.push_back(child_pid);
        }
        return sessions;
    }

private:
    // A child on the parent's terminal counts only while its group is in
    // that terminal's foreground; a child on another terminal (or none)
    // starts a session of its own and always counts.
    Verdict visit_foreground_children(const ProcessRecord& parent, int depth) {
        Verdict strongest;
        for (const ProcessId child_pid : processes_.children(parent.pid)) {
            const auto child = processes_.process(child_pid);
            if (!child)
                continue;
            const bool same_terminal = child->terminal != 0 && child->terminal == parent.terminal;
            if (same_terminal && child->process_group != child->foreground_group)
                continue;
            const Verdict verdict = visit(child_pid, depth + 1);
            if (verdict.finding > strongest.finding)
                strongest = verdict;
        }
        return strongest;
    }

    Verdict visit_active_pane(const ProcessRecord& client, int depth) {
        const auto pane = active_pane_of(client);
        if (!pane)
            return {Finding::Other, std::nullopt};
        // A pane that cannot be read says nothing of what the window shows.
        const Verdict shown = visit(*pane, depth + 1);
        return shown.finding == Finding::Nothing ? Verdict{Finding::Other, std::nullopt} : shown;
    }

    std::optional<ProcessId> active_pane_of(const ProcessRecord& client) {
        const auto terminal = terminal_path_of(client.terminal);
        if (!terminal)
            return std::nullopt;
        auto arguments = server_options_of(client);
        arguments.insert(arguments.end(),
                         {"display-message", "-p", "-c", *terminal, "#{pane_pid}"});
        if (!tmux_.memo)
            return ask_tmux(arguments);
        return remembered_or_asked(*tmux_.memo, {terminal_, client.pid, std::move(arguments)});
    }

    std::optional<ProcessId> remembered_or_asked(ActivePaneMemo& memo, PaneQuestion question) {
        // Read before tmux is asked: a switch after this read wakes the
        // terminal again, so the next look asks tmux.
        const auto wakeups = processes_.wakeups(terminal_);
        if (!wakeups) {
            memo.forget();
            return ask_tmux(question.arguments);
        }
        if (const auto remembered = memo.recall(question, *wakeups))
            return remembered;
        const auto pane = ask_tmux(question.arguments);
        if (pane)
            memo.remember(std::move(question), *wakeups, *pane);
        else
            memo.forget();
        return pane;
    }

    std::optional<ProcessId> ask_tmux(const std::vector<std::string>& arguments) {
        // A tmux server that hangs must not hold the walk for long.
        const ProcessRequest request{.program = "tmux",
                                     .arguments = arguments,
                                     .search_path = tmux_.search_path,
                                     .deadline = std::chrono::milliseconds(500)};
        const auto answer = tmux_.launcher.run_to_completion(request);
        if (!answer || answer->exit_code != 0)
            return std::nullopt;
        return parse_pid(answer->standard_output);
    }

    ProcessTable& processes_;
    const TmuxAccess& tmux_;
    // The terminal window's process, which wakes whenever tmux redraws it.
    ProcessId terminal_;
    int visits_ = 0;
};

std::optional<Profile> profile_of(const Verdict& verdict) {
    switch (verdict.finding) {
    case Finding::Tool:
        return verdict.tool;
    case Finding::Shell:
        return Profile::Terminal;
    case Finding::Other:
    case Finding::Nothing:
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<Profile> profile_of_focused_terminal(const TerminalWindow& window,
                                                   ProcessTable& processes,
                                                   const TmuxAccess& tmux) {
    const auto terminal = processes.process(window.pid);
    if (!terminal)
        return std::nullopt;
    TreeWalk walk(processes, tmux, window.pid);
    if (is_shared_server(*terminal) || walk.sessions_of(*terminal).size() > 1)
        return tool_of_title(window.title);
    return profile_of(walk.visit(window.pid, 0));
}

} // namespace kestrelon
