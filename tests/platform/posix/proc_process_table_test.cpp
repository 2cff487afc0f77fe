#include "platform/posix/proc_process_table.h"

#include "tests/platform/posix/temporary_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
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

} // namespace
} // namespace kestrelon
