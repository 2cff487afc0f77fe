#include "platform/posix/change_signal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace kestrelon {
namespace {

std::string system_error(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

} // namespace

ChangeSignal::ChangeSignal(UniqueFd read_end, UniqueFd write_end)
    : read_end_(std::move(read_end)), write_end_(std::move(write_end)),
      path_("/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(read_end_.get())) {}

Result<ChangeSignal> ChangeSignal::create() {
    // An eventfd would do as well in one process, but a reopened
    // /proc/<pid>/fd path works only for a pipe.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail(system_error("Could not create the change signal"));
    return ChangeSignal(UniqueFd(ends[0]), UniqueFd(ends[1]));
}

Status ChangeSignal::raise() {
    const char byte = 1;
    ssize_t written = 0;
    do
        written = ::write(write_end_.get(), &byte, 1);
    while (written < 0 && errno == EINTR);
    if (written < 0 && errno != EAGAIN)
        return fail(system_error("Could not raise the change signal"));
    return {};
}

Result<ChangeSignalReceiver> ChangeSignalReceiver::open(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return fail(system_error("Could not open the change signal " + path));
    return ChangeSignalReceiver(std::move(fd));
}

Result<bool> ChangeSignalReceiver::take() {
    char buffer[512];
    bool taken = false;
    for (;;) {
        const ssize_t got = ::read(fd_.get(), buffer, sizeof buffer);
        if (got > 0)
            taken = true;
        else if (got == 0)
            return fail("The change signal's sender is gone");
        else if (errno == EAGAIN)
            return taken;
        else if (errno != EINTR)
            return fail(system_error("Could not read the change signal"));
    }
}

} // namespace kestrelon
