// The control socket over real Unix sockets in a throwaway folder: listening
// (private folder and socket, stale sockets replaced, other files kept),
// connecting within a time limit, and serving (bad lines answered, order
// kept, silent and idle clients holding up nobody, other users refused).

#include "platform/posix/control_server.h"
#include "platform/posix/control_socket.h"
#include "temporary_home.h"
#include "tests/support/result_matchers.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrelon {
namespace {

using testing::IsOk;

using namespace std::chrono_literals;

class ControlServerTest : public ::testing::Test {
protected:
    ControlLocation location() const {
        return control_location(home_.path().string(), "/tmp", ::getuid());
    }

    UniqueFd claim_listening() {
        auto listening = listen_control_socket(location());
        EXPECT_THAT(listening, IsOk());
        // value() throws, which fails the test, when there is no socket.
        return std::move(listening).value();
    }

    // Answers every request with its command name, on the server thread;
    // "hold" is answered only when the test calls release().
    std::unique_ptr<ControlServer> serve(ControlServerOptions options = {}) {
        options.allowed_user_id =
            options.allowed_user_id == 0 ? ::getuid() : options.allowed_user_id;
        auto server = ControlServer::start(
            claim_listening(),
            [this](ControlRequest request, ControlReply reply) {
                if (request.command == "hold") {
                    std::lock_guard lock(held_mutex_);
                    held_.push_back(reply);
                    return;
                }
                reply(control_value_answer(request.command));
            },
            options);
        EXPECT_THAT(server, IsOk());
        return std::move(server).value();
    }

    std::size_t held_count() {
        std::lock_guard lock(held_mutex_);
        return held_.size();
    }

    void release() {
        std::lock_guard lock(held_mutex_);
        for (const ControlReply& reply : held_)
            reply(control_value_answer("held"));
        held_.clear();
    }

    UniqueFd connect() {
        auto fd = connect_control_socket(location(), 5s);
        EXPECT_THAT(fd, IsOk());
        return std::move(fd).value();
    }

    // A client with nothing at the handler, as an audit held them: silent,
    // or halfway through a line.
    std::vector<UniqueFd> hold_idle_connections(int count) {
        std::vector<UniqueFd> held;
        for (int i = 0; i < count; ++i) {
            held.push_back(connect());
            if (i % 2 == 1)
                ::send(held.back().get(), "{\"cmd\":", 7, MSG_NOSIGNAL);
        }
        return held;
    }

    Result<std::string> ask(std::string_view line) {
        UniqueFd client = TRY(connect_control_socket(location(), 5s));
        return exchange_control_line(client.get(), line, 5s);
    }

    testing::TemporaryHome home_;
    std::mutex held_mutex_;
    std::vector<ControlReply> held_;
};

// The next answer line on the connection (up to 5 s), without its line break.
std::string next_answer(int fd) {
    std::string answer;
    char byte;
    pollfd entry{fd, POLLIN, 0};
    while (::poll(&entry, 1, 5000) == 1 && ::recv(fd, &byte, 1, 0) == 1 && byte != '\n')
        answer.push_back(byte);
    return answer;
}

// Waits (up to 5 s) for the server to close the connection: true on end of
// file, false when bytes or nothing arrive.
bool closed_by_server(int fd) {
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 5000) != 1)
        return false;
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

mode_t mode_of(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST_F(ControlServerTest, ClaimsAPrivateFolderAndSocket) {
    ASSERT_EQ(::mkdir(location().directory.c_str(), 0755), 0);
    UniqueFd listening = claim_listening();
    EXPECT_EQ(mode_of(location().directory), 0700u);
    EXPECT_EQ(mode_of(location().socket_path), 0600u);
}

TEST_F(ControlServerTest, ReplacesAStaleSocketButNoOtherFile) {
    { UniqueFd first = claim_listening(); }
    // The first app is gone; its socket file stays behind.
    ASSERT_NE(mode_of(location().socket_path), 0u);
    auto second = listen_control_socket(location());
    ASSERT_TRUE(second) << second.error();

    ASSERT_EQ(::unlink(location().socket_path.c_str()), 0);
    home_.write("dev.kestrelon.app/control.sock", "a user's file");
    auto refused = listen_control_socket(location());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "Refusing to replace " + location().socket_path + ": it is not a socket");
    EXPECT_EQ(home_.read("dev.kestrelon.app/control.sock"), "a user's file");
    EXPECT_FALSE(connect_control_socket(
        control_location((home_.path() / "elsewhere").string(), "/tmp", ::getuid()), 5s));
}

TEST_F(ControlServerTest, RefusesAFallbackFolderThatIsNotPrivate) {
    ControlLocation fallback = location();
    fallback.private_fallback = true;
    ASSERT_EQ(::mkdir(fallback.directory.c_str(), 0755), 0);
    auto claim = listen_control_socket(fallback);
    ASSERT_FALSE(claim);
    EXPECT_EQ(claim.error(), "Refusing the control folder " + fallback.directory +
                                 ": it is not private (mode 0700)");
    EXPECT_EQ(mode_of(fallback.directory), 0755u);
}

TEST_F(ControlServerTest, AnswersBadLinesAndKeepsServing) {
    auto server = serve();
    UniqueFd client = connect();
    struct Case {
        std::string line;
        std::string answer;
    };
    const Case cases[] = {
        {"not json", R"({"ok":false,"error":"Invalid request: not JSON","kind":"request"})"},
        {"[1]", R"({"ok":false,"error":"Invalid request: not a JSON object","kind":"request"})"},
        {std::string(kMaxControlLineBytes + 10, 'x'),
         R"({"ok":false,"error":"Invalid request: the line is longer than 1 MiB","kind":"request"})"},
        {R"({"cmd":"get_engine_state"})", R"({"ok":true,"value":"get_engine_state"})"},
    };
    for (const Case& c : cases) {
        auto answer = exchange_control_line(client.get(), c.line, 5s);
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(*answer, c.answer);
    }
}

TEST_F(ControlServerTest, AnswersPipelinedRequestsInOrder) {
    auto server = serve();
    UniqueFd client = connect();
    std::string batch;
    for (int i = 0; i < 200; ++i)
        batch += R"({"cmd":"c)" + std::to_string(i) + "\"}\n";
    ASSERT_EQ(::send(client.get(), batch.data(), batch.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(batch.size()));
    ::shutdown(client.get(), SHUT_WR);
    std::string answers;
    char buffer[4096];
    for (ssize_t got; (got = ::recv(client.get(), buffer, sizeof buffer, 0)) > 0;)
        answers.append(buffer, static_cast<std::size_t>(got));
    std::string expected;
    for (int i = 0; i < 200; ++i)
        expected += R"({"ok":true,"value":"c)" + std::to_string(i) + "\"}\n";
    EXPECT_EQ(answers, expected);
}

TEST_F(ControlServerTest, ASilentClientDelaysNobody) {
    auto server = serve();
    UniqueFd silent = connect();
    UniqueFd half_line = connect();
    ASSERT_EQ(::send(half_line.get(), "{\"cmd\":", 7, MSG_NOSIGNAL), 7);
    UniqueFd client = connect();
    auto started = std::chrono::steady_clock::now();
    auto answer = exchange_control_line(client.get(), R"({"cmd":"get_engine_state"})", 5s);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, R"({"ok":true,"value":"get_engine_state"})");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

TEST_F(ControlServerTest, RefusesAnotherUser) {
    auto server = serve({.allowed_user_id = ::getuid() + 1});
    UniqueFd client = connect();
    std::string answer;
    char buffer[256];
    for (ssize_t got; (got = ::recv(client.get(), buffer, sizeof buffer, 0)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(got));
    EXPECT_EQ(answer, "{\"ok\":false,\"error\":\"Refused: the control socket serves only its own "
                      "user\",\"kind\":\"request\"}\n");
}

TEST_F(ControlServerTest, HeldIdleConnectionsLeaveRoomForARealClient) {
    struct Case {
        const char* desc;
        int held;
        std::size_t max_clients;
    };
    const Case cases[] = {
        {"40 held", 40, ControlServerOptions{}.max_clients},
        {"200 held", 200, ControlServerOptions{}.max_clients},
        {"more held than there are places: the longest idle goes", 40, 8},
    };
    for (const Case& c : cases) {
        // An idle limit far beyond the test: room comes from the limits alone.
        auto server = serve({.max_clients = c.max_clients, .idle_limit = 1h});
        std::vector<UniqueFd> held = hold_idle_connections(c.held);
        auto answer = ask(R"({"cmd":"get_engine_state"})");
        ASSERT_THAT(answer, IsOk()) << c.desc;
        EXPECT_EQ(*answer, R"({"ok":true,"value":"get_engine_state"})") << c.desc;
    }
}

TEST_F(ControlServerTest, ClosesAConnectionIdleForTheLimit) {
    auto server = serve({.idle_limit = 200ms});
    UniqueFd silent = connect();
    UniqueFd half_line = connect();
    ASSERT_EQ(::send(half_line.get(), "{\"cmd\":", 7, MSG_NOSIGNAL), 7);
    UniqueFd answered = connect();
    ASSERT_THAT(exchange_control_line(answered.get(), R"({"cmd":"a"})", 5s), IsOk());
    // A request the handler still works on is not idle, however long it takes.
    UniqueFd waiting = connect();
    const std::string hold = "{\"cmd\":\"hold\"}\n";
    ASSERT_EQ(::send(waiting.get(), hold.data(), hold.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(hold.size()));

    EXPECT_TRUE(closed_by_server(silent.get()));
    EXPECT_TRUE(closed_by_server(half_line.get()));
    EXPECT_TRUE(closed_by_server(answered.get()));
    release();
    EXPECT_EQ(next_answer(waiting.get()), R"({"ok":true,"value":"held"})");
}

TEST_F(ControlServerTest, RefusesANewClientWhenEveryPlaceIsBusy) {
    auto server = serve({.max_clients = 2, .idle_limit = 1h});
    std::vector<UniqueFd> busy;
    for (int i = 0; i < 2; ++i) {
        busy.push_back(connect());
        ASSERT_EQ(::send(busy.back().get(), "{\"cmd\":\"hold\"}\n", 15, MSG_NOSIGNAL), 15);
    }
    // The held requests reach the handler before the next client is accepted.
    for (int waited = 0; held_count() < 2 && waited < 5000; ++waited)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(held_count(), 2u);
    EXPECT_EQ(ask(R"({"cmd":"x"})"),
              R"({"ok":false,"error":"Refused: every connection to the control socket is busy",)"
              R"("kind":"request"})");
    release();
    for (UniqueFd& client : busy)
        EXPECT_EQ(next_answer(client.get()), R"({"ok":true,"value":"held"})");
}

TEST_F(ControlServerTest, ConnectingGivesUpWhenTheQueueStaysFull) {
    // A socket that listens but never accepts, its queue filled.
    UniqueFd listening = claim_listening();
    std::vector<UniqueFd> queued;
    while (true) {
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, location().socket_path.c_str());
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            break;
        queued.push_back(std::move(fd));
    }
    ASSERT_EQ(errno, EAGAIN);
    auto connection = connect_control_socket(location(), 300ms);
    ASSERT_FALSE(connection);
    EXPECT_EQ(connection.error(), kNoAnswerInTimeText);
}

} // namespace
} // namespace kestrelon
