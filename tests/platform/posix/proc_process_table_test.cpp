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
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kestrelon {
namespace {

bool lists(const std::vector<ProcessId>& pids, ProcessId pid) {
    return std::ranges::find(pids, pid) != pids.end();
}

TEST(ProcProcessTable, ReadsARealChildAndForgetsItOnceItHasEnded) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ProcProcessTable table;
    const auto self = static_cast<ProcessId>(::getpid());
    const auto pid = static_cast<ProcessId>(child);
    // The child shows as "sleep" once its exec is done.
    std::optional<ProcessRecord> record;
    for (int tries = 0; tries < 500; ++tries) {
        record = table.process(pid);
        if (record && record->command_name == "sleep")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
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

} // namespace
} // namespace kestrelon
