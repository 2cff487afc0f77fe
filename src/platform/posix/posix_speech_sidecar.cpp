#include "platform/posix/posix_speech_sidecar.h"

#include "platform/posix/child_process.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/unique_fd.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kestrelon {
namespace {

using Clock = std::chrono::steady_clock;

// How often the reader looks at the stop deadline while the sidecar is quiet.
constexpr int kPollMilliseconds = 100;

std::string how_it_ended(int status) {
    if (WIFEXITED(status))
        return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

class PosixSpeechSidecar final : public SpeechSidecar {
public:
    PosixSpeechSidecar(pid_t pid, UniqueFd input, UniqueFd output,
                       std::chrono::milliseconds stop_grace,
                       std::chrono::milliseconds terminate_grace, SpeechSidecarEvents events)
        : pid_(pid), input_(std::move(input)), output_(std::move(output)), stop_grace_(stop_grace),
          terminate_grace_(terminate_grace), events_(std::move(events)) {
        reader_ = std::thread([this] { read_until_exit(); });
    }

    ~PosixSpeechSidecar() override {
        end_now_ = true;
        close_input();
        reader_.join();
    }
    PosixSpeechSidecar(const PosixSpeechSidecar&) = delete;
    PosixSpeechSidecar& operator=(const PosixSpeechSidecar&) = delete;

    void request_stop() override {
        {
            std::lock_guard lock(mutex_);
            if (!stop_deadline_)
                stop_deadline_ = Clock::now() + stop_grace_;
        }
        close_input();
    }

private:
    void close_input() {
        std::lock_guard lock(mutex_);
        input_.reset();
    }

    bool overdue() {
        if (end_now_)
            return true;
        std::lock_guard lock(mutex_);
        return stop_deadline_ && Clock::now() >= *stop_deadline_;
    }

    void deliver_lines() {
        std::size_t start = 0;
        for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos;
             start = end + 1)
            events_.line(pending_.substr(start, end - start));
        pending_.erase(0, start);
    }

    // SIGTERM once overdue, SIGKILL to the group if that is not enough.
    void end_when_overdue() {
        if (!terminated_at_ && overdue()) {
            kill_process_group(pid_, SIGTERM);
            terminated_at_ = Clock::now();
        } else if (terminated_at_ && !killed_ &&
                   Clock::now() >= *terminated_at_ + terminate_grace_) {
            kill_process_group(pid_, SIGKILL);
            killed_ = true;
        }
    }

    void read_until_exit() {
        std::array<char, 4096> buffer{};
        for (;;) {
            end_when_overdue();
            pollfd watched{output_.get(), POLLIN, 0};
            int ready = ::poll(&watched, 1, kPollMilliseconds);
            if (ready < 0 && errno != EINTR)
                break;
            if (ready <= 0)
                continue;
            ssize_t count = ::read(output_.get(), buffer.data(), buffer.size());
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            pending_.append(buffer.data(), static_cast<std::size_t>(count));
            if (!end_now_)
                deliver_lines();
        }
        output_.reset();
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        events_.exited(how_it_ended(status));
    }

    const pid_t pid_;
    std::mutex mutex_;
    UniqueFd input_;
    UniqueFd output_;
    const std::chrono::milliseconds stop_grace_;
    const std::chrono::milliseconds terminate_grace_;
    // The reader thread's own.
    std::optional<Clock::time_point> terminated_at_;
    bool killed_ = false;
    std::optional<Clock::time_point> stop_deadline_;
    std::atomic<bool> end_now_{false};
    SpeechSidecarEvents events_;
    std::string pending_;
    std::thread reader_;
};

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

Result<Pipe> open_pipe() {
    std::array<int, 2> fds{};
    if (::pipe2(fds.data(), O_CLOEXEC) != 0)
        return fail(system_error(errno));
    return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

} // namespace

Result<std::unique_ptr<SpeechSidecar>>
PosixSpeechSidecarLauncher::launch(const std::vector<std::string>& arguments,
                                   SpeechSidecarEvents events) {
    if (::access(program_.c_str(), X_OK) != 0)
        return fail("the speech sidecar is missing: " + program_);
    Pipe input = TRY(open_pipe());
    Pipe output = TRY(open_pipe());
    std::vector<std::string> words{program_};
    words.insert(words.end(), arguments.begin(), arguments.end());
    ChildOptions options{.streams = {.input = input.read.get(), .output = output.write.get()}};
    pid_t pid = TRY(spawn_child(program_, words, options));
    return std::make_unique<PosixSpeechSidecar>(pid, std::move(input.write), std::move(output.read),
                                                stop_grace_, terminate_grace_, std::move(events));
}

} // namespace kestrelon
