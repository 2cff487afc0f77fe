#include "platform/posix/child_process.h"

#include "platform/posix/posix_file.h"
#include "platform/posix/unique_fd.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kestrelon {
namespace {

// Everything the child needs, prepared before the fork: between fork and
// exec the child of a threaded process may only make system calls.
struct ChildPlan {
    const char* executable;
    char* const* argv;
    std::array<int, 3> streams;
    bool end_with_parent;
    pid_t parent;
    int report; // written with errno when the child cannot start
    int highest_descriptor;
};

[[noreturn]] void give_up(const ChildPlan& plan) {
    int error = errno;
    (void)!::write(plan.report, &error, sizeof error);
    ::_exit(127);
}

void reset_signals() {
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            (void)::sigaction(signal, &defaults, nullptr);
}

// Puts each stream's descriptor in place. A descriptor that already sits in
// 0..2 where another stream goes is moved out of the way first.
bool place_streams(const ChildPlan& plan) {
    std::array<int, 3> sources = plan.streams;
    for (int target = 0; target < 3; ++target) {
        int& source = sources[static_cast<std::size_t>(target)];
        if (source >= 0 && source < 3 && source != target)
            if ((source = ::fcntl(source, F_DUPFD_CLOEXEC, 3)) < 0)
                return false;
    }
    for (int target = 0; target < 3; ++target) {
        int source = sources[static_cast<std::size_t>(target)];
        if (source == kSameAsParent)
            continue;
        if (source == kNullDevice) {
            source = ::open("/dev/null", O_RDWR | O_CLOEXEC);
            if (source < 0)
                return false;
        }
        // dup2 onto itself would leave the close-on-exec flag set.
        if (source == target ? ::fcntl(target, F_SETFD, 0) < 0 : ::dup2(source, target) < 0)
            return false;
    }
    return true;
}

bool close_between(unsigned first, unsigned last) {
    return first > last || ::close_range(first, last, 0) == 0;
}

// Closes every descriptor above the standard streams except the report pipe,
// which closes itself at exec. Kernels before 5.9 lack close_range.
void close_inherited(const ChildPlan& plan) {
    const auto report = static_cast<unsigned>(plan.report);
    if (close_between(3, report - 1) && close_between(report + 1, ~0U))
        return;
    for (int fd = 3; fd <= plan.highest_descriptor; ++fd)
        if (fd != plan.report)
            ::close(fd);
}

[[noreturn]] void become_child(const ChildPlan& plan) {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    reset_signals();
    if (::setpgid(0, 0) != 0)
        give_up(plan);
    if (plan.end_with_parent) {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
            give_up(plan);
        // The parent may have ended before the request took hold.
        if (::getppid() != plan.parent)
            ::_exit(127);
    }
    if (!place_streams(plan))
        give_up(plan);
    close_inherited(plan);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(plan.executable, plan.argv, environ);
    give_up(plan);
}

int highest_descriptor() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return (1 << 20) - 1;
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20)) - 1;
}

// The errno the child reported, or 0 once exec closed the pipe.
int read_report(int fd) {
    int error = 0;
    for (;;) {
        ssize_t count = ::read(fd, &error, sizeof error);
        if (count < 0 && errno == EINTR)
            continue;
        return count == sizeof error ? error : 0;
    }
}

} // namespace

Result<pid_t> spawn_child(const std::string& executable, std::span<const std::string> words,
                          const ChildOptions& options) {
    std::vector<std::string> copies(words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& word : copies)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::array<int, 2> report{};
    if (::pipe2(report.data(), O_CLOEXEC) != 0)
        return fail(system_error(errno));
    UniqueFd report_read(report[0]);
    UniqueFd report_write(report[1]);
    const ChildPlan plan{executable.c_str(),
                         argv.data(),
                         {options.streams.input, options.streams.output, options.streams.error},
                         options.end_with_parent,
                         ::getpid(),
                         report_write.get(),
                         highest_descriptor()};
    pid_t pid = ::fork();
    if (pid < 0)
        return fail(system_error(errno));
    if (pid == 0)
        become_child(plan);
    // Also from this side, so that the group exists before anyone signals it.
    (void)::setpgid(pid, pid);
    report_write.reset();
    if (int error = read_report(report_read.get()); error != 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return fail(system_error(error));
    }
    return pid;
}

void kill_process_group(pid_t child, int signal) {
    ::kill(-child, signal);
    ::kill(child, signal);
}

} // namespace kestrelon
