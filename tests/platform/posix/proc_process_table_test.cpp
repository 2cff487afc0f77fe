#include "platform/posix/proc_process_table.h"

#include "core/window/focused_tool.h"
#include "platform/posix/posix_process_launcher.h"

#include "tests/platform/posix/temporary_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kestrelon {
namespace {

bool lists(const std::vector<ProcessId>& pids, ProcessId pid) {
    return std::ranges::find(pids, pid) != pids.end();
}

pid_t start(std::vector<std::string> words) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int nothing = ::open("/dev/null", O_RDWR);
        ::dup2(nothing, 0);
        ::dup2(nothing, 1);
        ::dup2(nothing, 2);
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

// The child's record once its exec is done: the kernel names the child a
// moment before the new command line is in place, so both are waited for.
std::optional<ProcessRecord> record_after_exec(ProcProcessTable& table, pid_t child,
                                               std::string_view name) {
    std::optional<ProcessRecord> record;
    for (int tries = 0; tries < 500; ++tries) {
        record = table.process(static_cast<ProcessId>(child));
        if (record && record->command_name == name && !record->arguments.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return record;
}

TEST(ProcProcessTable, ReadsARealChildAndForgetsItOnceItHasEnded) {
    const pid_t child = start({"sleep", "30"});
    ASSERT_GT(child, 0);
    ProcProcessTable table;
    const auto self = static_cast<ProcessId>(::getpid());
    const auto pid = static_cast<ProcessId>(child);
    const std::optional<ProcessRecord> record = record_after_exec(table, child, "sleep");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->command_name, "sleep");
    EXPECT_EQ(record->parent, self);
    EXPECT_EQ(record->executable_name, "sleep");
    EXPECT_EQ(record->arguments, (std::vector<std::string>{"sleep", "30"}));
    EXPECT_TRUE(lists(table.children(self), pid));

    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(table.process(pid), std::nullopt);
    EXPECT_FALSE(lists(table.children(self), pid));
}

// A /proc of a kernel without task/*/children files: children come from a
// scan of every stat.
TEST(ProcProcessTable, FindsChildrenByScanWhereTheKernelListsNone) {
    testing::TemporaryHome proc;
    const auto add = [&](ProcessId pid, const std::string& stat, const std::string& cmdline) {
        const auto directory = proc.path() / std::to_string(pid);
        std::filesystem::create_directories(directory / "task" / std::to_string(pid));
        std::ofstream(directory / "stat") << stat;
        std::ofstream(directory / "cmdline") << cmdline;
    };
    using namespace std::string_literals;
    add(100, "100 (tmux: client) S 1 100 100 34817 100 0\n", "tmux\0-S\0/tmp/s\0attach\0"s);
    add(101, "101 (bash) S 100 101 101 34817 101 0\n", "-bash\0"s);
    add(102, "102 (vim) S 1 102 102 0 -1 0\n", "vim\0"s);
    add(103, "999 (liar) S 100 103 103 0 -1 0\n", "liar\0"s);
    std::filesystem::create_directories(proc.path() / "sys");
    std::filesystem::create_directory_symlink(proc.path() / "100", proc.path() / "self");

    ProcProcessTable table(proc.path());
    const auto client = table.process(100);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->command_name, "tmux: client");
    EXPECT_EQ(client->terminal, 34817);
    EXPECT_EQ(client->executable_name, std::nullopt);
    EXPECT_EQ(client->arguments, (std::vector<std::string>{"tmux", "-S", "/tmp/s", "attach"}));
    EXPECT_EQ(table.process(103), std::nullopt) << "a stat that names another pid";
    EXPECT_EQ(table.process(104), std::nullopt);
    EXPECT_EQ(table.children(100), (std::vector<ProcessId>{101}));
    EXPECT_TRUE(table.children(104).empty());
}

// Wake-ups are the context switches of every thread, from each
// task/TID/status; a thread without the two counts gives no number.
TEST(ProcProcessTable, AddsTheContextSwitchesOfEveryThread) {
    testing::TemporaryHome proc;
    const auto thread = [&](ProcessId pid, ProcessId tid, const std::string& status) {
        const auto directory = proc.path() / std::to_string(pid) / "task" / std::to_string(tid);
        std::filesystem::create_directories(directory);
        std::ofstream(directory / "status") << status;
    };
    const std::string counts = "Name:\tfoot\nThreads:\t2\nvoluntary_ctxt_switches:\t40\n"
                               "nonvoluntary_ctxt_switches:\t2\n";
    thread(100, 100, counts);
    thread(100, 101,
           "Name:\tfoot:rend1\nvoluntary_ctxt_switches:\t7\n"
           "nonvoluntary_ctxt_switches:  1\n");
    thread(200, 200, "Name:\told kernel\nState:\tS (sleeping)\n");
    thread(300, 300, "Name:\tx\nvoluntary_ctxt_switches:\tmany\nnonvoluntary_ctxt_switches:\t1\n");
    std::filesystem::create_directories(proc.path() / "400");

    ProcProcessTable table(proc.path());
    const struct {
        const char* desc;
        ProcessId pid;
        std::optional<std::uint64_t> want;
    } cases[] = {
        {"two threads", 100, 50},
        {"a status without the counts", 200, std::nullopt},
        {"a count that is no number", 300, std::nullopt},
        {"no task folder", 400, std::nullopt},
        {"no such process", 500, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.wakeups(c.pid), c.want) << c.desc;
}

TEST(ProcProcessTable, ARealProcessWakesOnlyWhenSomethingHappensToIt) {
    const pid_t child = start({"sleep", "30"});
    ASSERT_GT(child, 0);
    ProcProcessTable table;
    const auto pid = static_cast<ProcessId>(child);
    ASSERT_TRUE(record_after_exec(table, child, "sleep"));
    // Settled into its sleep, it does not run at all.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto asleep = table.wakeups(pid);
    ASSERT_TRUE(asleep);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(table.wakeups(pid), asleep);
    // A signal wakes it to stop.
    ::kill(child, SIGSTOP);
    auto stopped = asleep;
    for (int tries = 0; tries < 100 && stopped == asleep; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stopped = table.wakeups(pid);
    }
    ASSERT_TRUE(stopped);
    EXPECT_GT(*stopped, *asleep);

    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(table.wakeups(pid), std::nullopt);
}

bool found(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null").c_str()) == 0;
}

// The real thing: a tmux client in a terminal (`script` stands in for the
// terminal window's process) showing a session whose pane runs a program
// that shows in /proc as codex does.
TEST(ProcProcessTable, FollowsARealTmuxClientToItsActivePane) {
    if (!found("tmux") || !found("script"))
        GTEST_SKIP() << "tmux or script is not installed";
    testing::TemporaryHome home;
    const auto socket = (home.path() / "tmux.sock").string();
    const auto codex = (home.path() / "codex").string();
    std::filesystem::copy_file("/bin/sleep", codex);
    std::filesystem::permissions(codex, std::filesystem::perms::owner_all);
    // "; :" keeps sh from replacing itself with the program.
    ASSERT_EQ(
        std::system(
            ("tmux -S " + socket + " new-session -d -s t 'sh -c \"" + codex + " 60; :\"'").c_str()),
        0);
    const pid_t terminal =
        start({"script", "-qfc", "tmux -S " + socket + " attach -t t", "/dev/null"});
    ASSERT_GT(terminal, 0);

    ProcProcessTable table;
    PosixProcessLauncher launcher;
    const char* path = std::getenv("PATH");
    const TmuxAccess tmux{launcher, path ? std::optional<std::string>(path) : std::nullopt};
    std::optional<Profile> profile;
    // Until the client has attached (a few hundred milliseconds at most).
    for (int tries = 0; tries < 100 && profile != Profile::Codex; ++tries) {
        profile = profile_of_focused_terminal({static_cast<ProcessId>(terminal), ""}, table, tmux);
        if (profile != Profile::Codex)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(profile, Profile::Codex);

    (void)std::system(("tmux -S " + socket + " kill-server 2>/dev/null").c_str()); // best effort
    ::kill(terminal, SIGKILL);
    int status = 0;
    ::waitpid(terminal, &status, 0);
}

// Counts the runs it passes on to the real launcher.
class CountingLauncher final : public ProcessLauncher {
public:
    int runs = 0;
    Result<FinishedProcess> run_to_completion(const ProcessRequest& request) override {
        ++runs;
        return real_.run_to_completion(request);
    }
    std::optional<ExecutableFile> locate(const ProcessRequest& request) override {
        return real_.locate(request);
    }

private:
    PosixProcessLauncher real_;
};

// With the memo the follower keeps, a terminal left alone is looked at
// without asking tmux, and a pane switch made by another tmux client (as a
// key binding or a script would) redraws the terminal, so the next looks
// ask tmux and see the other pane.
TEST(ProcProcessTable, AsksARealTmuxAgainOnlyAfterAPaneSwitchWokeTheTerminal) {
    if (!found("tmux") || !found("script"))
        GTEST_SKIP() << "tmux or script is not installed";
    testing::TemporaryHome home;
    const auto socket = (home.path() / "tmux.sock").string();
    const auto tmux_command = "tmux -S " + socket + " ";
    for (const char* tool : {"codex", "claude"}) {
        const auto copy = home.path() / tool;
        std::filesystem::copy_file("/bin/sleep", copy);
        std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    }
    const auto pane_of = [&](const char* tool) {
        return "'sh -c \"" + (home.path() / tool).string() + " 60; :\"'";
    };
    ASSERT_EQ(std::system((tmux_command + "new-session -d -s t " + pane_of("codex")).c_str()), 0);
    ASSERT_EQ(std::system((tmux_command + "split-window -t t " + pane_of("claude")).c_str()), 0);
    ASSERT_EQ(std::system((tmux_command + "select-pane -t t.0").c_str()), 0);
    const pid_t terminal = start({"script", "-qfc", tmux_command + "attach -t t", "/dev/null"});
    ASSERT_GT(terminal, 0);

    ProcProcessTable table;
    CountingLauncher launcher;
    ActivePaneMemo memo;
    const char* path = std::getenv("PATH");
    const TmuxAccess tmux{launcher, path ? std::optional<std::string>(path) : std::nullopt, &memo};
    const auto look = [&] {
        return profile_of_focused_terminal({static_cast<ProcessId>(terminal), ""}, table, tmux);
    };
    const auto becomes = [&](Profile want) {
        for (int tries = 0; tries < 100; ++tries) {
            if (look() == want)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    EXPECT_TRUE(becomes(Profile::Codex));
    // Once the first drawing is done, looks at the sleeping terminal ask nothing.
    bool settled = false;
    for (int tries = 0; tries < 50 && !settled; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int runs = launcher.runs;
        settled = look() == Profile::Codex && look() == Profile::Codex && launcher.runs == runs;
    }
    EXPECT_TRUE(settled) << "tmux was asked at every look of an idle terminal";

    ASSERT_EQ(std::system((tmux_command + "select-pane -t t.1").c_str()), 0);
    EXPECT_TRUE(becomes(Profile::Claude)) << "the pane switch was not seen";
    ASSERT_EQ(std::system((tmux_command + "select-pane -t t.0").c_str()), 0);
    EXPECT_TRUE(becomes(Profile::Codex)) << "the switch back was not seen";

    (void)std::system((tmux_command + "kill-server 2>/dev/null").c_str()); // best effort
    ::kill(terminal, SIGKILL);
    int status = 0;
    ::waitpid(terminal, &status, 0);
}

} // namespace
} // namespace kestrelon
