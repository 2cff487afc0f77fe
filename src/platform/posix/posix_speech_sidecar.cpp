#include "platform/posix/posix_speech_sidecar.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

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
    PosixSpeechSidecar(pid_t pid, int input, int output, std::chrono::milliseconds stop_grace,
                       SpeechSidecarEvents events)
        : pid_(pid), input_(input), output_(output), stop_grace_(stop_grace),
          events_(std::move(events)) {
        reader_ = std::thread([this] { read_until_exit(); });
    }

    ~PosixSpeechSidecar() override {
        kill_now_ = true;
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
        if (input_ >= 0)
            ::close(input_);
        input_ = -1;
    }

    bool overdue() {
        if (kill_now_)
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

    void read_until_exit() {
        std::array<char, 4096> buffer{};
        bool killed = false;
        for (;;) {
            if (!killed && overdue()) {
                ::kill(-pid_, SIGKILL);
                killed = true;
            }
            pollfd watched{output_, POLLIN, 0};
            int ready = ::poll(&watched, 1, kPollMilliseconds);
            if (ready < 0 && errno != EINTR)
                break;
            if (ready <= 0)
                continue;
            ssize_t count = ::read(output_, buffer.data(), buffer.size());
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            pending_.append(buffer.data(), static_cast<std::size_t>(count));
            if (!kill_now_)
                deliver_lines();
        }
        ::close(output_);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        events_.exited(how_it_ended(status));
    }

    const pid_t pid_;
    std::mutex mutex_;
    int input_;
    const int output_;
    const std::chrono::milliseconds stop_grace_;
    std::optional<Clock::time_point> stop_deadline_;
    std::atomic<bool> kill_now_{false};
    SpeechSidecarEvents events_;
    std::string pending_;
    std::thread reader_;
};

struct Pipes {
    std::array<int, 2> input{-1, -1};
    std::array<int, 2> output{-1, -1};
    ~Pipes() {
        for (int fd : {input[0], input[1], output[0], output[1]})
            if (fd >= 0)
                ::close(fd);
    }
};

} // namespace

Result<std::unique_ptr<SpeechSidecar>>
PosixSpeechSidecarLauncher::launch(const std::vector<std::string>& arguments,
                                   SpeechSidecarEvents events) {
    if (::access(program_.c_str(), X_OK) != 0)
        return fail("the speech sidecar is missing: " + program_);
    Pipes pipes;
    if (::pipe2(pipes.input.data(), O_CLOEXEC) != 0 || ::pipe2(pipes.output.data(), O_CLOEXEC) != 0)
        return fail(std::strerror(errno));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipes.input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipes.output[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGINT, SIGTERM})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &empty);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> words{program_};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned =
        ::posix_spawn(&pid, program_.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return fail(std::strerror(spawned));

    int input = std::exchange(pipes.input[1], -1);
    int output = std::exchange(pipes.output[0], -1);
    return std::make_unique<PosixSpeechSidecar>(pid, input, output, stop_grace_, std::move(events));
}

} // namespace kestrelon
