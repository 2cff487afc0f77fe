// kestrelon-cli app ... against a stand-in for the running app: a socket in
// a throwaway runtime folder that answers each request with the request
// itself, so the test sees exactly what the CLI sent.

#include "tests/app/backend/temporary_environment.h"
#include "tests/app/cli/cli_run.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace kestrelon {
namespace {

using testing::CliRun;
using testing::run_cli;

// Listens where the app would and, for one connection, answers the first
// line with {"ok":true,"value":LINE}.
class EchoingApp {
public:
    explicit EchoingApp(const std::filesystem::path& runtime) {
        const auto folder = runtime / "dev.kestrelon.app";
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
        ::unlink((folder / "control.sock").c_str()); // the previous case's
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, (folder / "control.sock").c_str());
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 4) != 0)
            ADD_FAILURE() << "could not listen: " << std::strerror(errno);
        thread_ = std::thread([this] { echo_one(); });
    }
    ~EchoingApp() {
        thread_.join();
        ::close(fd_);
    }

private:
    void echo_one() const {
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, 10'000) != 1)
            return;
        int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        std::string line;
        char byte;
        while (::recv(client, &byte, 1, 0) == 1 && byte != '\n')
            line.push_back(byte);
        const std::string answer = R"({"ok":true,"value":)" + line + "}\n";
        ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
        ::close(client);
    }

    int fd_ = -1;
    std::thread thread_;
};

TEST(CliApp, SendsWhatWasTypedAsValidJson) {
    testing::TemporaryEnvironment environment;
    environment.set("XDG_RUNTIME_DIR", (environment.root() / "runtime").string());
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        const char* desc;
        std::vector<std::string> arguments;
        std::string request;
    };
    const Case cases[] = {
        {"a command name that is not UTF-8",
         {"app", "invoke", "get_\xff"},
         R"({"cmd":"get_)" + replacement + R"(","args":{}})"},
        {"a pad name that is not UTF-8",
         {"app", "pad", "connect", "pad \xfe"},
         R"({"cmd":"app:pad_connect","args":{"name":"pad )" + replacement + R"("}})"},
        {"a pad input that is not UTF-8",
         {"app", "pad", "set", "left_\xff=1"},
         R"({"cmd":"app:pad_set","args":{"inputs":{"left_)" + replacement + R"(":1}}})"},
        {"pad values as the numbers and booleans they spell",
         {"app", "pad", "set", "left_x=1e-400", "right_y=-.5", "south=true", "east=0"},
         R"({"cmd":"app:pad_set",)"
         R"("args":{"inputs":{"left_x":0.0,"right_y":-0.5,"south":true,"east":0}}})"},
        {"a pad value that spells no number stays text, for the app to refuse",
         {"app", "pad", "set", "left_x=\xff"},
         R"({"cmd":"app:pad_set","args":{"inputs":{"left_x":")" + replacement + R"("}}})"},
    };
    for (const Case& c : cases) {
        EchoingApp app(environment.root() / "runtime");
        CliRun run = run_cli(c.arguments);
        EXPECT_EQ(run.out, c.request + "\n") << c.desc;
        EXPECT_EQ(run.exit_status, 0) << c.desc;
    }
}

} // namespace
} // namespace kestrelon
