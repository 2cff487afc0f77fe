#include "platform/posix/posix_process_launcher.h"

#include "tests/platform/posix/temporary_home.h"
#include "tests/support/result_matchers.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

namespace kestrelon {
namespace {

using testing::ErrorIs;

using namespace std::chrono_literals;

class PosixProcessLauncherTest : public ::testing::Test {
protected:
    testing::TemporaryHome home;
    PosixProcessLauncher launcher;

    Result<FinishedProcess> run(const std::string& program,
                                std::chrono::milliseconds deadline = 2000ms) {
        return launcher.run_to_completion({.program = program,
                                           .arguments = {"--version"},
                                           .search_path = (home / "bin").string(),
                                           .deadline = deadline});
    }

    // The process group a script recorded in `file` with `echo $$`.
    pid_t recorded_group(const char* file) { return std::stoi(home.read(file)); }

    // Whether a process of the group still runs; zombies waiting for init to
    // reap them do not count.
    static bool group_alive(pid_t group) {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat_file(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat_file, line))
                continue;
            // pid (comm) state ppid pgrp ...; comm may hold spaces.
            std::istringstream fields(line.substr(line.rfind(')') + 2));
            char state = 0;
            pid_t parent = 0;
            pid_t process_group = 0;
            fields >> state >> parent >> process_group;
            if (process_group == group && state != 'Z')
                return true;
        }
        return false;
    }

    static bool has_children() {
        int status = 0;
        return ::waitpid(-1, &status, WNOHANG) != -1 || errno != ECHILD;
    }
};

TEST_F(PosixProcessLauncherTest, CapturesBothStreamsAndTheExitCode) {
    struct Case {
        const char* desc;
        const char* body;
        FinishedProcess want;
    };
    const Case cases[] = {
        {"standard output", "echo \"2.1.20 $1\"", {0, "2.1.20 --version\n", ""}},
        {"standard error only", "echo 0.35.0 >&2", {0, "", "0.35.0\n"}},
        {"exit code 1", "echo 1.0.0; exit 1", {1, "1.0.0\n", ""}},
        {"not UTF-8 passes raw", "printf '\\377\\n'", {0, "\xff\n", ""}},
        {"standard input is empty", "cat; echo done", {0, "done\n", ""}},
    };
    for (const Case& c : cases) {
        home.script("bin/tool", c.body);
        auto finished = run((home / "bin/tool").string());
        ASSERT_TRUE(finished) << c.desc << ": " << finished.error();
        EXPECT_EQ(finished->exit_code, c.want.exit_code) << c.desc;
        EXPECT_EQ(finished->standard_output, c.want.standard_output) << c.desc;
        EXPECT_EQ(finished->standard_error, c.want.standard_error) << c.desc;
    }
    EXPECT_FALSE(has_children());
}

TEST_F(PosixProcessLauncherTest, BareNameIsLookedUpInTheGivenSearchPath) {
    home.tool("bin/faketool", "9.9.9");
    auto finished = run("faketool");
    ASSERT_TRUE(finished) << finished.error();
    EXPECT_EQ(finished->standard_output, "9.9.9\n");
    EXPECT_FALSE(run("kestrelon-no-such-tool"));
    EXPECT_FALSE(run((home / "bin/missing").string()));
    home.write("bin/not-executable", "echo 1");
    EXPECT_FALSE(run("not-executable"));
}

TEST_F(PosixProcessLauncherTest, LargeOutputDoesNotBlockTheChild) {
    home.script("bin/tool", "head -c 300000 /dev/zero | tr '\\0' x; echo; echo 1.2.3");
    auto finished = run((home / "bin/tool").string());
    ASSERT_TRUE(finished) << finished.error();
    EXPECT_EQ(finished->standard_output.size(), 300000u + 7u);
}

TEST_F(PosixProcessLauncherTest, SignalledChildFails) {
    home.script("bin/tool", "kill -KILL $$");
    EXPECT_THAT(run((home / "bin/tool").string()), ErrorIs("ended by signal 9"));
}

TEST_F(PosixProcessLauncherTest, HangingChildAndItsDescendantsAreKilledAtTheDeadline) {
    const std::string group_file = (home / "group").string();
    home.script("bin/tool", "echo $$ > '" + group_file + "'; sleep 30 & sleep 30");
    auto finished = run((home / "bin/tool").string(), 300ms);
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error(), "did not finish before the deadline");
    EXPECT_FALSE(has_children());
    // The background sleep was in the child's process group and died with it;
    // SIGKILL lands at once, reaping by init may take a moment.
    pid_t group = recorded_group("group");
    for (int i = 0; i < 200 && group_alive(group); ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(group_alive(group));
}

TEST_F(PosixProcessLauncherTest, TheChildGetsNoDescriptorButItsStandardStreams) {
    // Descriptors this process holds without close-on-exec, as a library
    // might open them: a file, both ends of a pipe, and a high number.
    int file = ::open("/", O_RDONLY | O_DIRECTORY);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    int high = ::fcntl(file, F_DUPFD, 200);
    ASSERT_GE(high, 200);
    home.script("bin/tool", "for fd in 0 1 2 " + std::to_string(file) + " " +
                                std::to_string(ends[0]) + " " + std::to_string(ends[1]) + " " +
                                std::to_string(high) +
                                "; do test -e /proc/$$/fd/$fd && echo $fd; done; true");
    auto finished = run((home / "bin/tool").string());
    for (int fd : {file, ends[0], ends[1], high})
        ::close(fd);
    ASSERT_TRUE(finished) << finished.error();
    EXPECT_EQ(finished->standard_output, "0\n1\n2\n");
}

TEST_F(PosixProcessLauncherTest, DescendantHoldingThePipesDoesNotHoldUsUp) {
    const std::string group_file = (home / "group").string();
    home.script("bin/tool", "echo $$ > '" + group_file + "'; sleep 30 & echo 1.0.0");
    // Waiting for the pipes to close would run into the deadline and fail.
    auto finished = run((home / "bin/tool").string());
    ASSERT_TRUE(finished) << finished.error();
    EXPECT_EQ(finished->standard_output, "1.0.0\n");
    EXPECT_FALSE(has_children());
    ::kill(-recorded_group("group"), SIGKILL);
}

} // namespace
} // namespace kestrelon
