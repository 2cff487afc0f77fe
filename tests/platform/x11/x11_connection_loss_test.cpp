// When the X server goes away the process prints one line and exits 1,
// instead of Xlib's default report and exit() racing the other threads.

#include "platform/x11/x11_connection_loss.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#undef Status

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrelon {
namespace {

std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

// A private Xvfb, so that killing it does not take the suite's display along.
struct PrivateXServer {
    pid_t pid = -1;
    std::string display;

    static PrivateXServer start() {
        int fds[2];
        if (::pipe(fds) != 0)
            return {};
        PrivateXServer server;
        server.pid = ::fork();
        if (server.pid == 0) {
            ::close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        // Xvfb writes its display number and a newline once it accepts clients.
        std::string number;
        for (char c = 0; ::read(fds[0], &c, 1) == 1 && c != '\n';)
            number += c;
        ::close(fds[0]);
        server.display = ":" + number;
        return server;
    }
};

TEST(X11ConnectionLoss, OneLineOnStandardErrorAndExitStatus1) {
    PrivateXServer server = PrivateXServer::start();
    ASSERT_GT(server.pid, 0);
    ASSERT_NE(server.display, ":") << "Xvfb did not start";
    int errors[2];
    int ready[2];
    ASSERT_EQ(::pipe(errors), 0);
    ASSERT_EQ(::pipe(ready), 0);
    pid_t client = ::fork();
    if (client == 0) {
        ::dup2(errors[1], STDERR_FILENO);
        Display* display = XOpenDisplay(server.display.c_str());
        if (display == nullptr)
            ::_exit(90);
        exit_cleanly_when_x11_connection_is_lost();
        (void)!::write(ready[1], "r", 1);
        for (;;) {
            XNoOp(display);
            XSync(display, False);
            ::usleep(10'000);
        }
    }
    ::close(errors[1]);
    ::close(ready[1]);
    char signal_byte = 0;
    ASSERT_EQ(::read(ready[0], &signal_byte, 1), 1) << "the client could not connect";
    ::kill(server.pid, SIGKILL);
    ::waitpid(server.pid, nullptr, 0);

    int status = 0;
    ASSERT_EQ(::waitpid(client, &status, 0), client);
    const std::string stderr_text = read_all(errors[0]);
    ::close(errors[0]);
    ::close(ready[0]);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(stderr_text, std::string(kX11ConnectionLostText) + "\n");
}

} // namespace
} // namespace kestrelon
