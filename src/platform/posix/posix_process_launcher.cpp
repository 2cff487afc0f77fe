#include "platform/posix/posix_process_launcher.h"

#include "platform/posix/child_process.h"
#include "platform/posix/unique_fd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrelon {
namespace {

// More than any version banner needs; a program that floods its output is cut
// off here while its pipes are still drained so that it cannot block.
constexpr std::size_t kCaptureLimit = 1 << 20;

// The search path the C library uses when PATH is unset.
constexpr std::string_view kDefaultSearchPath = "/bin:/usr/bin";

using Clock = std::chrono::steady_clock;

bool is_executable_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

} // namespace

// Resolves a bare name against the injected PATH the way execvp does, so that
// the caller's environment, not this process's, decides what runs.
std::optional<std::string> resolve_program(const ProcessRequest& request) {
    if (request.program.empty())
        return std::nullopt;
    // A path that is not an executable file cannot start; checking first
    // spares a spawn for each of the many absent candidates.
    if (request.program.find('/') != std::string::npos) {
        if (!is_executable_file(request.program))
            return std::nullopt;
        return request.program;
    }
    std::string_view search = request.search_path ? *request.search_path : kDefaultSearchPath;
    std::size_t start = 0;
    while (start <= search.size()) {
        std::size_t end = std::min(search.find(':', start), search.size());
        std::string_view directory = search.substr(start, end - start);
        std::string candidate =
            directory.empty() ? request.program : std::string(directory) + "/" + request.program;
        if (is_executable_file(candidate))
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

namespace {

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

struct CapturedStream {
    UniqueFd fd;
    std::string bytes;

    // Reads whatever is available now; closes the stream at its end.
    void drain() {
        char buffer[4096];
        while (fd) {
            ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (count <= 0) {
                fd.reset();
                return;
            }
            std::size_t room = kCaptureLimit - std::min(kCaptureLimit, bytes.size());
            bytes.append(buffer, std::min(room, static_cast<std::size_t>(count)));
        }
    }
};

Result<Pipe> open_pipe() {
    std::array<int, 2> fds{};
    if (::pipe2(fds.data(), O_CLOEXEC) != 0)
        return fail(std::strerror(errno));
    // Only the parent's end is non-blocking; the child writes as usual.
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Waits for the child, retrying interrupted waits.
pid_t wait_blocking(pid_t pid, int& status) {
    for (;;) {
        pid_t result = ::waitpid(pid, &status, 0);
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

void kill_and_reap(pid_t pid) {
    kill_process_group(pid, SIGKILL);
    int status = 0;
    wait_blocking(pid, status);
}

Result<int> exit_code_of(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return fail("ended by signal " + std::to_string(WTERMSIG(status)));
}

// A descriptor that becomes readable when the process ends, so that the poll
// wakes at once instead of at the next interval; -1 where the kernel has none,
// and the interval alone paces the checks.
UniqueFd open_exit_watch(pid_t pid) {
    return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

// Whether the child has ended, without reaping it: its process group can
// still be signalled safely while its id is not free for reuse.
Result<bool> has_ended(pid_t pid) {
    siginfo_t info{};
    for (;;) {
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
            return info.si_pid == pid;
        if (errno != EINTR)
            return fail(std::strerror(errno));
    }
}

Result<int> supervise_watched(pid_t pid, const ProcessRequest& request,
                              const ProgramControl& control, CapturedStream& output,
                              CapturedStream& error, int exit_watch) {
    const auto deadline = Clock::now() + request.deadline;
    for (;;) {
        std::array<pollfd, 3> watched{};
        nfds_t count = 0;
        for (CapturedStream* stream : {&output, &error})
            if (stream->fd)
                watched[count++] = pollfd{stream->fd.get(), POLLIN, 0};
        if (exit_watch >= 0)
            watched[count++] = pollfd{exit_watch, POLLIN, 0};
        auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        auto wait = std::clamp(remaining, std::chrono::milliseconds(0), request.poll_interval);
        if (::poll(watched.data(), count, static_cast<int>(wait.count())) < 0 && errno != EINTR) {
            kill_and_reap(pid);
            return fail(std::strerror(errno));
        }
        output.drain();
        error.drain();

        auto ended = has_ended(pid);
        if (!ended) {
            kill_and_reap(pid);
            return fail(ended.error());
        }
        if (*ended) {
            if (control.end_group_at_exit)
                ::kill(-pid, SIGKILL);
            int status = 0;
            wait_blocking(pid, status);
            // Whatever the child wrote is in the pipes now. A descendant that
            // keeps the write ends open must not hold us up, so read only
            // what is there and stop.
            output.drain();
            error.drain();
            return status;
        }
        if (control.abandon && control.abandon()) {
            kill_and_reap(pid);
            return fail(std::string(kAbandoned));
        }
        if (Clock::now() >= deadline) {
            kill_and_reap(pid);
            return fail(std::string(kDeadlineMissed));
        }
    }
}

// Waits for the child's end while draining both streams; kills it at the
// deadline. Returns the raw wait status.
Result<int> supervise(pid_t pid, const ProcessRequest& request, const ProgramControl& control,
                      CapturedStream& output, CapturedStream& error) {
    UniqueFd exit_watch = open_exit_watch(pid);
    return supervise_watched(pid, request, control, output, error, exit_watch.get());
}

} // namespace

Result<FinishedProcess> PosixProcessLauncher::run_to_completion(const ProcessRequest& request) {
    return run_program(request, {});
}

Result<FinishedProcess> run_program(const ProcessRequest& request, const ProgramControl& control) {
    auto program = resolve_program(request);
    if (!program)
        return fail("program not found: " + request.program);
    auto output_pipe = open_pipe();
    if (!output_pipe)
        return fail(output_pipe.error());
    auto error_pipe = open_pipe();
    if (!error_pipe)
        return fail(error_pipe.error());

    std::vector<std::string> words{request.program};
    words.insert(words.end(), request.arguments.begin(), request.arguments.end());
    ChildOptions options{.streams = {.input = kNullDevice,
                                     .output = output_pipe->write.get(),
                                     .error = error_pipe->write.get()},
                         .end_with_parent = control.end_with_parent};
    auto pid = spawn_child(*program, words, options);
    output_pipe->write.reset();
    error_pipe->write.reset();
    if (!pid)
        return fail(pid.error());
    CapturedStream output{std::move(output_pipe->read), {}};
    CapturedStream error{std::move(error_pipe->read), {}};

    auto status = supervise(*pid, request, control, output, error);
    if (!status)
        return fail(status.error());
    int code = TRY(exit_code_of(*status));
    return FinishedProcess{code, std::move(output.bytes), std::move(error.bytes)};
}

std::optional<ExecutableFile> PosixProcessLauncher::locate(const ProcessRequest& request) {
    auto program = resolve_program(request);
    if (!program)
        return std::nullopt;
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(program->c_str(), nullptr),
                                                     &std::free);
    struct stat info {};
    if (!real || ::stat(real.get(), &info) != 0)
        return std::nullopt;
    return ExecutableFile{.path = real.get(),
                          .size = static_cast<std::uint64_t>(info.st_size),
                          .modified_nanoseconds =
                              static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                              info.st_mtim.tv_nsec};
}

} // namespace kestrelon
