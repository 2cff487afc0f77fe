#include "platform/posix/control_socket.h"
#include "platform/posix/process_environment.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace kestrelon {
namespace {

// Room for a burst of clients beyond the server's own client limit (see
// ControlServerOptions): connections wait here until the server accepts
// them, and a full queue makes every connect fail at once.
constexpr int kListenBacklog = 512;
// How often a client retries while the queue is full.
constexpr std::chrono::milliseconds kConnectRetry{10};

std::string describe(std::string_view what, const std::string& path, int error) {
    return std::string(what) + " " + path + ": " + std::strerror(error);
}

Result<sockaddr_un> address_of(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return fail("The control socket path is too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// The folder must be a real folder of ours; a fallback folder in a shared
// temporary directory must also be private already, since someone else
// could have made it and kept a way in.
Status check_directory(const ControlLocation& location) {
    struct stat info {};
    if (::lstat(location.directory.c_str(), &info) != 0)
        return fail(describe("Could not use the control folder", location.directory, errno));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return fail("Refusing the control folder " + location.directory +
                    ": it is not a folder of this user");
    if ((info.st_mode & 07777) == 0700)
        return {};
    if (location.private_fallback)
        return fail("Refusing the control folder " + location.directory +
                    ": it is not private (mode 0700)");
    if (::chmod(location.directory.c_str(), 0700) != 0)
        return fail(
            describe("Could not make private the control folder", location.directory, errno));
    return {};
}

Status prepare_directory(const ControlLocation& location) {
    if (::mkdir(location.directory.c_str(), 0700) != 0 && errno != EEXIST)
        return fail(describe("Could not create the control folder", location.directory, errno));
    return check_directory(location);
}

UniqueFd new_socket() {
    return UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

int pending_error(int fd) {
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return errno;
    return error;
}

Status remove_stale_socket(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? Status{} : fail(describe("Could not inspect", path, errno));
    if (!S_ISSOCK(info.st_mode))
        return fail("Refusing to replace " + path + ": it is not a socket");
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return fail(describe("Could not remove the stale control socket", path, errno));
    return {};
}

Result<UniqueFd> listen_on(const sockaddr_un& address, const std::string& path) {
    UniqueFd fd = new_socket();
    if (!fd)
        return fail(describe("Could not create the control socket", path, errno));
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail(describe("Could not bind the control socket", path, errno));
    // The folder is private already; this keeps the socket so if it moves.
    if (::chmod(path.c_str(), 0600) != 0 || ::listen(fd.get(), kListenBacklog) != 0)
        return fail(describe("Could not listen on the control socket", path, errno));
    return fd;
}

std::chrono::milliseconds time_left(std::chrono::steady_clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now());
}

Status wait_for(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    while (true) {
        auto left = time_left(deadline);
        if (left.count() <= 0)
            return fail(std::string(kNoAnswerInTimeText));
        pollfd entry{fd, events, 0};
        int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready > 0)
            return {};
        if (ready < 0 && errno != EINTR)
            return fail(std::string("poll failed: ") + std::strerror(errno));
    }
}

// A connect that cannot wait in a full queue fails with EAGAIN at once (a
// Unix socket never connects in the background), so it is retried until
// the deadline.
Result<UniqueFd> connect_before(const sockaddr_un& address, const std::string& path,
                                std::chrono::steady_clock::time_point deadline) {
    while (true) {
        UniqueFd fd = new_socket();
        if (!fd)
            return fail(describe("Could not create a socket for", path, errno));
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        if (errno == EINPROGRESS || errno == EINTR) {
            TRY(wait_for(fd.get(), POLLOUT, deadline));
            if (int error = pending_error(fd.get()); error != 0)
                return fail(describe("Could not connect to", path, error));
            return fd;
        }
        if (errno != EAGAIN)
            return fail(describe("Could not connect to", path, errno));
        if (time_left(deadline) <= kConnectRetry)
            return fail(std::string(kNoAnswerInTimeText));
        ::poll(nullptr, 0, static_cast<int>(kConnectRetry.count()));
    }
}

} // namespace

ControlLocation current_control_location() {
    return control_location(process_environment_directory("XDG_RUNTIME_DIR"),
                            process_environment_directory("TMPDIR").value_or("/tmp"), ::getuid());
}

Result<UniqueFd> listen_control_socket(const ControlLocation& location) {
    TRY(prepare_directory(location));
    const sockaddr_un address = TRY(address_of(location.socket_path));
    TRY(remove_stale_socket(location.socket_path));
    return listen_on(address, location.socket_path);
}

Result<UniqueFd> connect_control_socket(const ControlLocation& location,
                                        std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    TRY(check_directory(location));
    const sockaddr_un address = TRY(address_of(location.socket_path));
    UniqueFd fd = TRY(connect_before(address, location.socket_path, deadline));
    // Blocking again, as a caller reading or writing it directly expects.
    if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0)
        return fail(describe("Could not set up the connection to", location.socket_path, errno));
    return fd;
}

Result<std::string> exchange_control_line(int fd, std::string_view request_line,
                                          std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string out(request_line);
    out.push_back('\n');
    std::string_view pending = out;
    while (!pending.empty()) {
        TRY(wait_for(fd, POLLOUT, deadline));
        ssize_t written = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0 && errno != EINTR && errno != EAGAIN)
            return fail(std::string("Could not send the request: ") + std::strerror(errno));
        if (written > 0)
            pending.remove_prefix(static_cast<std::size_t>(written));
    }
    std::string answer;
    char buffer[65536];
    while (true) {
        TRY(wait_for(fd, POLLIN, deadline));
        ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0)
            return fail("Kestrelon closed the connection without answering");
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return fail(std::string("Could not read the answer: ") + std::strerror(errno));
        }
        answer.append(buffer, static_cast<std::size_t>(got));
        if (std::size_t end = answer.find('\n'); end != std::string::npos)
            return answer.substr(0, end);
    }
}

} // namespace kestrelon
