#pragma once

// Serves the control socket on a thread of its own, so that no client can
// hold up the caller's threads: one poll loop over the listening socket and
// every connection, all non-blocking. Each connection's lines are framed
// (at most 1 MiB), parsed, and handed to the handler one request at a time
// per connection, so answers keep the order of the requests; a client that
// sends nothing or reads nothing only stalls itself, and not for long: a
// connection that completes no request for `idle_limit` is closed, and when
// every place is taken a new client pushes out the one idle the longest.
// Connections from another user id (peer credentials) are refused.
//
//     auto server = TRY(ControlServer::start(std::move(listening.fd),
//         [](ControlRequest request, ControlReply reply) { reply(control_value_answer(true)); }));
//
// The handler runs on the server thread and must not block: it passes the
// request on and calls `reply` (from any thread, once) with the answer line.

#include "core/control/control_request.h"
#include "core/result.h"
#include "platform/posix/unique_fd.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace kestrelon {

class ControlReply {
public:
    struct Channel;
    ControlReply(std::shared_ptr<Channel> channel, std::uint64_t client)
        : channel_(std::move(channel)), client_(client) {}
    // `answer_line` ends in "\n" (see control_request.h).
    void operator()(std::string answer_line) const;

private:
    std::shared_ptr<Channel> channel_;
    std::uint64_t client_;
};

using ControlHandler = std::function<void(ControlRequest request, ControlReply reply)>;

struct ControlServerOptions {
    unsigned allowed_user_id = 0;
    // Far above what real clients hold at once; idle ones beyond it are
    // pushed out, so a burst of idle connections leaves room for real ones.
    std::size_t max_clients = 256;
    // A connection with no request at the handler that completes no request
    // line for this long (since it connected, sent its last request or got
    // its last answer) is closed.
    std::chrono::milliseconds idle_limit{10'000};
    // A connection whose unread answers pass this is no longer read from
    // until it catches up.
    std::size_t max_pending_output = std::size_t{4} << 20;
};

class ControlServer {
public:
    // `listening` is a bound, listening socket.
    static Result<std::unique_ptr<ControlServer>> start(UniqueFd listening, ControlHandler handler,
                                                        ControlServerOptions options);
    // Stops serving and closes every connection; replies that come later
    // are dropped.
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

private:
    struct Loop;
    ControlServer() = default;

    std::shared_ptr<ControlReply::Channel> channel_;
    std::unique_ptr<Loop> loop_;
    std::thread thread_;
};

} // namespace kestrelon
