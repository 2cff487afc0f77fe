#include "core/window/focused_tool.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace kestrelon {
namespace {

constexpr long kPts1 = (136 << 8) | 1;
constexpr long kPts2 = (136 << 8) | 2;
constexpr long kPts3 = (136 << 8) | 3;

// One line of a fake /proc: children come from the parent fields, in pid
// order. An `ended` process is still listed as its parent's child but can no
// longer be read, as when it exits between the two reads.
struct FakeProcess {
    ProcessId pid;
    ProcessId parent;
    long group;
    long terminal;
    long foreground;
    std::string comm;
    std::vector<std::string> argv;
    bool ended = false;
};

class FakeProcessTable final : public ProcessTable {
public:
    explicit FakeProcessTable(std::vector<FakeProcess> processes)
        : processes_(std::move(processes)) {}

    std::optional<ProcessRecord> process(ProcessId pid) override {
        for (const auto& p : processes_) {
            if (p.pid != pid || p.ended)
                continue;
            ProcessRecord record;
            record.pid = p.pid;
            record.parent = p.parent;
            record.process_group = p.group;
            record.terminal = p.terminal;
            record.foreground_group = p.foreground;
            record.command_name = p.comm;
            record.executable_name = p.comm;
            record.arguments = p.argv;
            return record;
        }
        return std::nullopt;
    }

    std::vector<ProcessId> children(ProcessId pid) override {
        std::vector<ProcessId> found;
        for (const auto& p : processes_)
            if (p.parent == pid)
                found.push_back(p.pid);
        return found;
    }

    // Each process's wake-ups; a process not listed cannot be read.
    std::map<ProcessId, std::uint64_t> woken;

    std::optional<std::uint64_t> wakeups(ProcessId pid) override {
        const auto found = woken.find(pid);
        return found == woken.end() ? std::nullopt : std::optional(found->second);
    }

private:
    std::vector<FakeProcess> processes_;
};

// Answers one exact tmux command line; anything else fails as tmux does
// with a client or server it does not know.
class FakeTmux final : public ProcessLauncher {
public:
    std::vector<std::string> expected_arguments;
    std::string answer;
    int calls = 0;

    Result<FinishedProcess> run_to_completion(const ProcessRequest& request) override {
        ++calls;
        if (request.program != "tmux" || request.arguments != expected_arguments)
            return FinishedProcess{1, "", "no current client"};
        return FinishedProcess{0, answer, ""};
    }
    std::optional<ExecutableFile> locate(const ProcessRequest&) override { return std::nullopt; }
};

// xterm (100) runs bash (101) on pts/1; `foreground` is bash's terminal's
// foreground group.
std::vector<FakeProcess> xterm_with_bash(long foreground, std::vector<FakeProcess> jobs) {
    std::vector<FakeProcess> tree{
        {100, 1, 100, 0, -1, "xterm", {"xterm"}},
        {101, 100, 101, kPts1, foreground, "bash", {"bash"}},
    };
    for (auto& job : jobs) {
        job.foreground = foreground;
        tree.push_back(std::move(job));
    }
    return tree;
}

FakeProcess job(ProcessId pid, ProcessId parent, long group, std::string comm,
                std::vector<std::string> argv = {}) {
    if (argv.empty())
        argv = {comm};
    return {pid, parent, group, kPts1, 0, std::move(comm), std::move(argv)};
}

struct TreeCase {
    const char* desc;
    std::vector<FakeProcess> tree;
    std::optional<Profile> want;
};

TEST(FocusedTool, WalksTheForegroundJobDownToTheToolOrShell) {
    const TreeCase cases[] = {
        {"a shell at its prompt", xterm_with_bash(101, {}), Profile::Terminal},
        {"claude under the shell", xterm_with_bash(102, {job(102, 101, 102, "claude")}),
         Profile::Claude},
        {"a background tool is not what the window shows",
         xterm_with_bash(101, {job(102, 101, 102, "claude")}), Profile::Terminal},
        {"the foreground job among background ones",
         xterm_with_bash(103, {job(102, 101, 102, "claude"), job(103, 101, 103, "vim")}),
         std::nullopt},
        {"gemini relaunched as a child node process",
         xterm_with_bash(
             102, {job(102, 101, 102, "node", {"node", "/usr/local/bin/gemini"}),
                   job(103, 102, 102, "node",
                       {"node", "--max-old-space-size=8192", "/opt/gemini-cli/bundle/gemini.js"})}),
         Profile::Gemini},
        {"codex's launcher and native binary",
         xterm_with_bash(102, {job(102, 101, 102, "node", {"node", "/opt/codex/bin/codex.js"}),
                               job(103, 102, 102, "codex-x86_64-un", {"codex"})}),
         Profile::Codex},
        {"a tool started through a wrapper",
         xterm_with_bash(102, {job(102, 101, 102, "time"), job(103, 102, 102, "codex")}),
         Profile::Codex},
        {"an editor leaves the profile alone", xterm_with_bash(102, {job(102, 101, 102, "vim")}),
         std::nullopt},
        {"a shell under an editor",
         xterm_with_bash(102, {job(102, 101, 102, "vim"), job(103, 102, 102, "sh")}),
         Profile::Terminal},
        {"the tool exits mid-walk: its shell has the terminal back",
         xterm_with_bash(102, {{102, 101, 102, kPts1, 0, "claude", {"claude"}, true}}),
         Profile::Terminal},
        {"the shell exits mid-walk: nothing to go by",
         {{100, 1, 100, 0, -1, "xterm", {"xterm"}},
          {101, 100, 101, kPts1, 101, "bash", {"bash"}, true}},
         std::nullopt},
        {"the terminal itself is gone", {}, std::nullopt},
    };
    FakeTmux tmux;
    for (const auto& c : cases) {
        FakeProcessTable table(c.tree);
        EXPECT_EQ(profile_of_focused_terminal({100, "dev@host: ~"}, table, {tmux, "/usr/bin"}),
                  c.want)
            << c.desc;
    }
    EXPECT_EQ(tmux.calls, 0);
}

// xterm ─ bash ─ tmux client on pts/1, showing a session whose active pane
// (bash 301 on pts/2) runs codex; another pane (bash 401 on pts/3) runs
// claude.
std::vector<FakeProcess> tmux_tree() {
    auto tree = xterm_with_bash(
        102, {job(102, 101, 102, "tmux: client", {"tmux", "-u", "-S", "/tmp/t/s", "attach"})});
    tree.insert(tree.end(), {
                                {300, 1, 300, 0, -1, "tmux: server", {"tmux"}},
                                {301, 300, 301, kPts2, 302, "bash", {"-bash"}},
                                {302, 301, 302, kPts2, 302, "codex", {"codex"}},
                                {401, 300, 401, kPts3, 402, "bash", {"-bash"}},
                                {402, 401, 402, kPts3, 402, "claude", {"claude"}},
                            });
    return tree;
}

TEST(FocusedTool, TmuxLeadsToTheActivePaneOfTheClientsSession) {
    const std::vector<std::string> asked{"-S", "/tmp/t/s",   "display-message", "-p",
                                         "-c", "/dev/pts/1", "#{pane_pid}"};
    struct Case {
        const char* desc;
        std::string answer;
        std::optional<Profile> want;
    };
    const Case cases[] = {
        {"pane with codex", "301\n", Profile::Codex},
        {"pane with claude", "401\n", Profile::Claude},
        {"a pane that has ended", "999\n", std::nullopt},
        {"an answer that is no pid", "\n", std::nullopt},
    };
    for (const auto& c : cases) {
        FakeProcessTable table(tmux_tree());
        FakeTmux tmux;
        tmux.expected_arguments = asked;
        tmux.answer = c.answer;
        EXPECT_EQ(profile_of_focused_terminal({100, ""}, table, {tmux, std::nullopt}), c.want)
            << c.desc;
        EXPECT_EQ(tmux.calls, 1) << c.desc;
    }

    FakeProcessTable table(tmux_tree());
    FakeTmux unreachable; // expects other arguments, so it fails
    EXPECT_EQ(profile_of_focused_terminal({100, ""}, table, {unreachable, std::nullopt}),
              std::nullopt)
        << "tmux without an answer leaves the profile alone";
}

TEST(FocusedTool, TmuxIsAskedAgainOnlyOnceTheTerminalHasWoken) {
    const std::vector<std::string> asked{"-S", "/tmp/t/s",   "display-message", "-p",
                                         "-c", "/dev/pts/1", "#{pane_pid}"};
    // One look after another with one memo: the xterm's (100) wake-ups, or
    // none when they cannot be read, and the pane tmux names if asked.
    struct Look {
        std::optional<std::uint64_t> xterm_wakeups;
        std::string answer;
        std::optional<Profile> want;
        bool asks_tmux;
    };
    struct Scenario {
        const char* desc;
        std::vector<Look> looks;
    };
    const Scenario scenarios[] = {
        {"an idle terminal keeps the pane tmux named",
         {{7, "301\n", Profile::Codex, true},
          {7, "401\n", Profile::Codex, false},
          {7, "401\n", Profile::Codex, false}}},
        {"a pane switch redraws the terminal, which wakes it",
         {{7, "301\n", Profile::Codex, true},
          {9, "401\n", Profile::Claude, true},
          {9, "301\n", Profile::Claude, false},
          {12, "301\n", Profile::Codex, true}}},
        {"wake-ups that cannot be read: tmux is asked every time",
         {{std::nullopt, "301\n", Profile::Codex, true},
          {std::nullopt, "401\n", Profile::Claude, true}}},
        {"a failed answer is not remembered",
         {{7, "\n", std::nullopt, true},
          {7, "301\n", Profile::Codex, true},
          {7, "401\n", Profile::Codex, false}}},
    };
    for (const Scenario& scenario : scenarios) {
        FakeProcessTable table(tmux_tree());
        FakeTmux tmux;
        tmux.expected_arguments = asked;
        ActivePaneMemo memo;
        int step = 0;
        for (const Look& look : scenario.looks) {
            table.woken.clear();
            if (look.xterm_wakeups)
                table.woken[100] = *look.xterm_wakeups;
            tmux.answer = look.answer;
            const int calls_before = tmux.calls;
            EXPECT_EQ(profile_of_focused_terminal({100, ""}, table, {tmux, std::nullopt, &memo}),
                      look.want)
                << scenario.desc << ", look " << step;
            EXPECT_EQ(tmux.calls - calls_before, look.asks_tmux ? 1 : 0)
                << scenario.desc << ", look " << step;
            ++step;
        }
    }
}

TEST(FocusedTool, ATerminalServingSeveralWindowsGoesByTheToolsTitleOnly) {
    // Two windows of one gnome-terminal-server: claude in one, a shell in
    // the other. The tree cannot say which is focused.
    const std::vector<FakeProcess> server{
        {100, 1, 100, 0, -1, "gnome-terminal-", {"/usr/libexec/gnome-terminal-server"}},
        {101, 100, 101, kPts1, 102, "bash", {"bash"}},
        {102, 101, 102, kPts1, 102, "claude", {"claude"}},
        {201, 100, 201, kPts2, 201, "bash", {"bash"}},
    };
    // The same two sessions as tabs of a terminal not listed as a server.
    auto tabs = server;
    tabs[0].comm = "sakura";
    // A server with a single window still serves no tree it can vouch for.
    const std::vector<FakeProcess> lone_server(server.begin(), server.begin() + 3);
    struct Case {
        const char* desc;
        const std::vector<FakeProcess>& tree;
        std::string title;
        std::optional<Profile> want;
    };
    const Case cases[] = {
        {"claude's title", server, "\u2733 Claude Code", Profile::Claude},
        {"gemini's title", server, "Gemini - kestrelon", Profile::Gemini},
        {"a shell's title is no guess", server, "dev@host: ~", std::nullopt},
        {"tabs, claude's title", tabs, "Claude Code", Profile::Claude},
        {"tabs, a shell's title", tabs, "dev@host: ~", std::nullopt},
        {"one window of a server", lone_server, "dev@host: ~", std::nullopt},
    };
    FakeTmux tmux;
    for (const auto& c : cases) {
        FakeProcessTable table(c.tree);
        EXPECT_EQ(profile_of_focused_terminal({100, c.title}, table, {tmux, std::nullopt}), c.want)
            << c.desc;
    }
}

// A kitty (100) started with `argv`, as ps shows kitty 0.26 on Debian 12:
// beside its sessions, its prewarm helper (110), a copy of kitty leading a
// session of its own with no terminal, from which the kittens its windows
// run are forked.
std::vector<FakeProcess> kitty(std::vector<std::string> argv, std::vector<FakeProcess> below) {
    std::vector<FakeProcess> tree{
        {100, 1, 90, 0, -1, "kitty", argv},
        {110, 100, 110, 0, -1, "kitty", argv},
    };
    tree.insert(tree.end(), below.begin(), below.end());
    return tree;
}

// A shell kitty starts in a window: it leads its own session on `terminal`,
// whose foreground group is `foreground`.
FakeProcess kitty_shell(ProcessId pid, long terminal, long foreground) {
    return {pid, 100, static_cast<long>(pid), terminal, foreground, "bash", {"bash", "--posix"}};
}

TEST(FocusedTool, KittyIsWalkedWhileItsWindowHasItsOneSession) {
    const std::vector<std::string> plain{"kitty", "--title", "dev"};
    const std::vector<std::string> single{"kitty", "-1", "--title", "dev"};
    auto helper_ended = kitty(plain, {kitty_shell(101, kPts1, 101)});
    helper_ended[1].ended = true;
    auto sakura_copy = kitty(plain, {kitty_shell(101, kPts1, 101)});
    sakura_copy[0].comm = sakura_copy[1].comm = "sakura";
    const std::string shells_title = "dev@host: ~";
    struct Case {
        const char* desc;
        std::vector<FakeProcess> tree;
        std::string title;
        std::optional<Profile> want;
    };
    const Case cases[] = {
        // One window, one tab: the helper is no session.
        {"a shell at its prompt", kitty(plain, {kitty_shell(101, kPts1, 101)}), shells_title,
         Profile::Terminal},
        {"claude under the shell",
         kitty(plain,
               {kitty_shell(101, kPts1, 102), {102, 101, 102, kPts1, 102, "claude", {"claude"}}}),
         shells_title, Profile::Claude},
        {"an editor under the shell",
         kitty(plain, {kitty_shell(101, kPts1, 102), {102, 101, 102, kPts1, 102, "vim", {"vim"}}}),
         shells_title, std::nullopt},
        {"claude as the window's program",
         kitty(plain, {{101, 100, 101, kPts1, 101, "claude", {"claude"}}}), shells_title,
         Profile::Claude},
        {"the single instance with one window", kitty(single, {kitty_shell(101, kPts1, 101)}),
         shells_title, Profile::Terminal},
        {"no helper",
         {{100, 1, 90, 0, -1, "kitty", plain}, kitty_shell(101, kPts1, 101)},
         shells_title,
         Profile::Terminal},
        // Several sessions, or a child that may be one: the title decides.
        {"two tabs, a shell's title",
         kitty(plain, {kitty_shell(101, kPts1, 101), kitty_shell(201, kPts2, 201)}), shells_title,
         std::nullopt},
        {"two tabs, claude's title",
         kitty(plain, {kitty_shell(101, kPts1, 101), kitty_shell(201, kPts2, 201)}),
         "\u2733 Claude Code", Profile::Claude},
        {"the single instance with two windows, a shell's title",
         kitty(single, {kitty_shell(101, kPts1, 101), kitty_shell(201, kPts2, 201)}), shells_title,
         std::nullopt},
        {"the single instance with two windows, gemini's title",
         kitty(single, {kitty_shell(101, kPts1, 101), kitty_shell(201, kPts2, 201)}),
         "Gemini - kestrelon", Profile::Gemini},
        {"a kitten the helper forked over the shell",
         kitty(plain, {kitty_shell(101, kPts1, 101), {120, 110, 120, kPts2, 120, "kitty", plain}}),
         shells_title, std::nullopt},
        {"a kitten kitty started itself on a terminal of its own",
         kitty(plain, {kitty_shell(101, kPts1, 101), {120, 100, 120, kPts2, 120, "kitty", plain}}),
         shells_title, std::nullopt},
        {"a program kitty started with no terminal (a link opened)",
         kitty(plain, {kitty_shell(101, kPts1, 101), {130, 100, 130, 0, -1, "xdg-open", {}}}),
         shells_title, std::nullopt},
        {"a helper that cannot be read", helper_ended, shells_title, std::nullopt},
        {"another terminal's copy of itself is a session", sakura_copy, shells_title, std::nullopt},
    };
    FakeTmux tmux;
    for (const auto& c : cases) {
        FakeProcessTable table(c.tree);
        EXPECT_EQ(profile_of_focused_terminal({100, c.title}, table, {tmux, std::nullopt}), c.want)
            << c.desc;
    }
}

TEST(FocusedTool, ACyclicTableEndsTheWalk) {
    // A pid reused while the walk runs can make a process its own
    // descendant; the walk must still end.
    FakeProcessTable table({{100, 1, 100, 0, -1, "xterm", {"xterm"}},
                            {101, 100, 101, kPts1, 101, "bash", {"bash"}},
                            {101, 101, 101, kPts1, 101, "bash", {"bash"}}});
    FakeTmux tmux;
    EXPECT_EQ(profile_of_focused_terminal({100, ""}, table, {tmux, std::nullopt}),
              Profile::Terminal);
}

} // namespace
} // namespace kestrelon
