#include "platform/posix/pipe_transfer.h"

#include "platform/posix/posix_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace kestrelon {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

// poll() for one event until the deadline; false when the deadline passed.
Result<bool> wait_for(int fd, short events, PipeClock::time_point deadline) {
    while (true) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - PipeClock::now());
        if (left.count() <= 0)
            return false;
        pollfd watched{fd, events, 0};
        const int ready =
            ::poll(&watched, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return fail(system_error(errno));
        if (ready > 0)
            return true;
    }
}

// SIGPIPE blocked on this thread while it lives; one raised meanwhile by a
// write of this thread is taken off the queue before the mask returns.
class SigpipeBlocked {
public:
    SigpipeBlocked() {
        sigset_t pipe_only;
        sigemptyset(&pipe_only);
        sigaddset(&pipe_only, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        already_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_only, &previous_);
    }
    ~SigpipeBlocked() {
        if (!already_pending_) {
            sigset_t pipe_only;
            sigemptyset(&pipe_only);
            sigaddset(&pipe_only, SIGPIPE);
            const timespec now{0, 0};
            while (sigtimedwait(&pipe_only, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeBlocked(const SigpipeBlocked&) = delete;
    SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

private:
    sigset_t previous_{};
    bool already_pending_ = false;
};

} // namespace

Result<std::string> read_to_end_before(int fd, PipeClock::time_point deadline,
                                       const std::function<Status(std::size_t)>& check) {
    std::string bytes;
    char chunk[kChunk];
    while (true) {
        if (!TRY(wait_for(fd, POLLIN, deadline)))
            return fail("no end of the data before the deadline");
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count < 0)
            return fail(system_error(errno));
        if (count == 0)
            return bytes;
        bytes.append(chunk, static_cast<std::size_t>(count));
        TRY(check(bytes.size()));
    }
}

Status write_before(int fd, std::string_view content, PipeClock::time_point deadline) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return fail(system_error(errno));
    SigpipeBlocked blocked;
    while (!content.empty()) {
        if (!TRY(wait_for(fd, POLLOUT, deadline)))
            return fail("the reader took no more data before the deadline");
        const ssize_t count = ::write(fd, content.data(), std::min(content.size(), kChunk));
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count < 0)
            return fail(system_error(errno));
        content.remove_prefix(static_cast<std::size_t>(count));
    }
    return {};
}

} // namespace kestrelon
