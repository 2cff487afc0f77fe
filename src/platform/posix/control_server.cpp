#include "platform/posix/control_server.h"

#include "core/control/line_framer.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

namespace kestrelon {

// Carries answers from whatever thread produced them to the server thread.
struct ControlReply::Channel {
    UniqueFd wake{::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)};
    std::mutex mutex;
    std::vector<std::pair<std::uint64_t, std::string>> answers;
    std::atomic<bool> stopping = false;

    void notify() const {
        std::uint64_t one = 1;
        // Fails only when the counter is already full, i.e. already awake.
        [[maybe_unused]] ssize_t ignored = ::write(wake.get(), &one, sizeof one);
    }
    void drain_wake() const {
        std::uint64_t count = 0;
        [[maybe_unused]] ssize_t ignored = ::read(wake.get(), &count, sizeof count);
    }
};

void ControlReply::operator()(std::string answer_line) const {
    {
        std::lock_guard lock(channel_->mutex);
        channel_->answers.emplace_back(client_, std::move(answer_line));
    }
    channel_->notify();
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::string_view kThreadName = "kestrelon-ctl";

struct Client {
    UniqueFd fd;
    Clock::time_point last_activity; // connected, sent a request or got an answer
    LineFramer framer{kMaxControlLineBytes};
    std::string output{};
    bool busy = false;        // a request is with the handler
    bool read_closed = false; // the peer sent its last byte
};

// Waiting on nobody but the client: no request of its is with the handler.
bool idle(const Client& client) {
    return !client.busy;
}

void refuse(int fd, std::string_view text) {
    std::string refusal = control_error_answer(text, ControlErrorKind::Request);
    [[maybe_unused]] ssize_t ignored =
        ::send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

unsigned peer_user_id(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return static_cast<unsigned>(-1);
    return credentials.uid;
}

} // namespace

struct ControlServer::Loop {
    UniqueFd listening;
    ControlHandler handler;
    ControlServerOptions options;
    std::shared_ptr<ControlReply::Channel> channel;
    std::map<std::uint64_t, Client> clients{};
    std::uint64_t next_client = 1;

    void run();
    void accept_clients();
    bool make_room();
    void close_idle_clients();
    int poll_timeout() const;
    void read_from(std::uint64_t id, Client& client);
    void serve_lines(std::uint64_t id, Client& client);
    bool write_to(Client& client);
    void take_answers();
    bool finished(const Client& client) const {
        return client.read_closed && !client.busy && client.output.empty() &&
               client.framer.buffered() == 0;
    }
};

void ControlServer::Loop::run() {
    std::vector<pollfd> entries;
    std::vector<std::uint64_t> ids;
    while (!channel->stopping.load()) {
        entries.clear();
        ids.clear();
        entries.push_back({channel->wake.get(), POLLIN, 0});
        entries.push_back({listening.get(), POLLIN, 0});
        for (auto& [id, client] : clients) {
            short events = 0;
            if (!client.read_closed && !client.busy &&
                client.output.size() < options.max_pending_output)
                events |= POLLIN;
            if (!client.output.empty())
                events |= POLLOUT;
            entries.push_back({client.fd.get(), events, 0});
            ids.push_back(id);
        }
        if (::poll(entries.data(), entries.size(), poll_timeout()) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (entries[0].revents != 0) {
            channel->drain_wake();
            take_answers();
        }
        if (entries[1].revents & POLLIN)
            accept_clients();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            auto found = clients.find(ids[i]);
            if (found == clients.end())
                continue;
            Client& client = found->second;
            const short revents = entries[i + 2].revents;
            bool alive = true;
            if (revents & (POLLIN | POLLHUP | POLLERR))
                read_from(ids[i], client);
            if (revents & POLLOUT) {
                alive = write_to(client);
                serve_lines(ids[i], client); // lines held back while the output was full
            }
            // A peer gone both ways cannot read answers, and would keep
            // poll reporting POLLHUP while its request is with the handler.
            if ((revents & (POLLERR | POLLHUP)) || !alive || finished(client))
                clients.erase(found);
        }
        close_idle_clients();
    }
}

// Until the next idle connection is due to close; -1 (no limit) when none is idle.
int ControlServer::Loop::poll_timeout() const {
    std::optional<Clock::time_point> next;
    for (const auto& [id, client] : clients) {
        if (idle(client) && (!next || client.last_activity < *next))
            next = client.last_activity;
    }
    if (!next)
        return -1;
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*next + options.idle_limit - Clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
}

void ControlServer::Loop::close_idle_clients() {
    const auto now = Clock::now();
    std::erase_if(clients, [&](const auto& entry) {
        return idle(entry.second) && now - entry.second.last_activity >= options.idle_limit;
    });
}

// Pushes out the client idle the longest; false when every client has a
// request with the handler.
bool ControlServer::Loop::make_room() {
    auto oldest = clients.end();
    for (auto it = clients.begin(); it != clients.end(); ++it) {
        if (idle(it->second) &&
            (oldest == clients.end() || it->second.last_activity < oldest->second.last_activity))
            oldest = it;
    }
    if (oldest == clients.end())
        return false;
    clients.erase(oldest);
    return true;
}

void ControlServer::Loop::accept_clients() {
    while (true) {
        UniqueFd fd(::accept4(listening.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd)
            return;
        if (peer_user_id(fd.get()) != options.allowed_user_id) {
            refuse(fd.get(), "Refused: the control socket serves only its own user");
            continue;
        }
        if (clients.size() >= options.max_clients && !make_room()) {
            refuse(fd.get(), "Refused: every connection to the control socket is busy");
            continue;
        }
        clients.emplace(next_client++, Client{.fd = std::move(fd), .last_activity = Clock::now()});
    }
}

void ControlServer::Loop::read_from(std::uint64_t id, Client& client) {
    if (client.read_closed || client.busy)
        return;
    char buffer[kReadChunk];
    ssize_t got = ::recv(client.fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0) {
        if (errno != EINTR && errno != EAGAIN)
            client.read_closed = true;
        return;
    }
    if (got == 0) {
        // A last line without its break still counts.
        client.framer.feed("\n");
        client.read_closed = true;
    } else {
        client.framer.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    serve_lines(id, client);
}

// Answers bad lines at once and hands the first good one to the handler;
// the rest wait in the framer until that one is answered.
void ControlServer::Loop::serve_lines(std::uint64_t id, Client& client) {
    while (!client.busy && client.output.size() < options.max_pending_output) {
        auto line = client.framer.next();
        if (!line)
            return;
        client.last_activity = Clock::now();
        if (!*line) {
            client.output += control_error_answer(kLineTooLongText, ControlErrorKind::Request);
            continue;
        }
        auto request = parse_control_request(**line);
        if (!request) {
            client.output += control_error_answer(request.error(), ControlErrorKind::Request);
            continue;
        }
        client.busy = true;
        handler(std::move(*request), ControlReply(channel, id));
    }
}

bool ControlServer::Loop::write_to(Client& client) {
    while (!client.output.empty()) {
        ssize_t sent = ::send(client.fd.get(), client.output.data(), client.output.size(),
                              MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0)
            return errno == EAGAIN || errno == EINTR;
        client.output.erase(0, static_cast<std::size_t>(sent));
    }
    return true;
}

void ControlServer::Loop::take_answers() {
    std::vector<std::pair<std::uint64_t, std::string>> answers;
    {
        std::lock_guard lock(channel->mutex);
        answers.swap(channel->answers);
    }
    for (auto& [id, answer] : answers) {
        auto found = clients.find(id);
        if (found == clients.end())
            continue; // the client left before its answer came
        Client& client = found->second;
        client.output += answer;
        client.busy = false;
        client.last_activity = Clock::now();
        serve_lines(id, client);
        // Try at once: most answers fit the socket buffer and need no extra wake-up.
        if (!write_to(client) || finished(client))
            clients.erase(found);
    }
}

Result<std::unique_ptr<ControlServer>>
ControlServer::start(UniqueFd listening, ControlHandler handler, ControlServerOptions options) {
    auto server = std::unique_ptr<ControlServer>(new ControlServer());
    server->channel_ = std::make_shared<ControlReply::Channel>();
    if (!server->channel_->wake)
        return fail(std::string("Could not create the control socket's wake-up: ") +
                    std::strerror(errno));
    server->loop_ = std::make_unique<Loop>(Loop{.listening = std::move(listening),
                                                .handler = std::move(handler),
                                                .options = options,
                                                .channel = server->channel_});
    try {
        server->thread_ = std::thread([loop = server->loop_.get()] {
            pthread_setname_np(pthread_self(), std::string(kThreadName).c_str());
            loop->run();
        });
    } catch (const std::system_error& error) {
        return fail(std::string("Could not start the control socket's thread: ") + error.what());
    }
    return server;
}

ControlServer::~ControlServer() {
    if (!thread_.joinable())
        return;
    channel_->stopping.store(true);
    channel_->notify();
    thread_.join();
}

} // namespace kestrelon
