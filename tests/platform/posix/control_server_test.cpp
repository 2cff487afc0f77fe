// The control socket over real Unix sockets in a throwaway folder: claiming
// it (private folder and socket, stale sockets replaced, a running server
// found), and serving it (bad lines answered, order kept, a silent client
// holding up nobody, other users refused).

#include "platform/posix/control_server.h"
#include "platform/posix/control_socket.h"
#include "temporary_home.h"
#include "tests/support/result_matchers.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <variant>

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
        auto claim = claim_control_socket(location());
        EXPECT_THAT(claim, IsOk());
        // value() throws, which fails the test, when there is no claim to read.
        EXPECT_TRUE(std::holds_alternative<ListeningSocket>(claim.value()));
        return std::move(std::get<ListeningSocket>(claim.value()).fd);
    }

    // Answers every request with its command name, on the server thread.
    std::unique_ptr<ControlServer> serve(unsigned user = ::getuid()) {
        auto server = ControlServer::start(
            claim_listening(),
            [](ControlRequest request, ControlReply reply) {
                reply(control_value_answer(request.command));
            },
            ControlServerOptions{.allowed_user_id = user});
        EXPECT_THAT(server, IsOk());
        return std::move(server).value();
    }

    UniqueFd connect() {
        auto fd = connect_control_socket(location());
        EXPECT_THAT(fd, IsOk());
        return std::move(fd).value();
    }

    testing::TemporaryHome home_;
};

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

TEST_F(ControlServerTest, FindsTheRunningAppAndReplacesAStaleSocket) {
    {
        UniqueFd first = claim_listening();
        auto second = claim_control_socket(location());
        ASSERT_TRUE(second);
        EXPECT_TRUE(std::holds_alternative<AppAlreadyRunning>(*second));
    }
    // The first app is gone; its socket file stays behind.
    ASSERT_EQ(mode_of(location().socket_path) != 0, true);
    auto third = claim_control_socket(location());
    ASSERT_TRUE(third) << third.error();
    EXPECT_TRUE(std::holds_alternative<ListeningSocket>(*third));
    EXPECT_FALSE(connect_control_socket(
        control_location((home_.path() / "elsewhere").string(), "/tmp", ::getuid())));
}

TEST_F(ControlServerTest, RefusesAFallbackFolderThatIsNotPrivate) {
    ControlLocation fallback = location();
    fallback.private_fallback = true;
    ASSERT_EQ(::mkdir(fallback.directory.c_str(), 0755), 0);
    auto claim = claim_control_socket(fallback);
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
    auto server = serve(/*user=*/::getuid() + 1);
    UniqueFd client = connect();
    std::string answer;
    char buffer[256];
    for (ssize_t got; (got = ::recv(client.get(), buffer, sizeof buffer, 0)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(got));
    EXPECT_EQ(answer, "{\"ok\":false,\"error\":\"Refused: the control socket serves only its own "
                      "user\",\"kind\":\"request\"}\n");
}

} // namespace
} // namespace kestrelon
