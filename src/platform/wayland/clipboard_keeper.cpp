#include "platform/wayland/clipboard_keeper.h"

#include "platform/posix/child_process.h"
#include "platform/posix/pipe_transfer.h"
#include "platform/posix/posix_file.h"
#include "platform/wayland/data_control_device.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace kestrelon {
namespace {

using namespace std::chrono_literals;

// Enough to move the largest content through a pipe on a loaded machine.
constexpr auto kHandoverDeadline = 10s;
// A reader that takes nothing for this long is left behind.
constexpr auto kServeDeadline = 5s;
// The header lines around the content's bytes are far below this.
constexpr std::size_t kHeaderAllowance = 1 << 20;
constexpr std::size_t kKeeperSaysAtMost = 4096;

struct Pipe {
    UniqueFd read_end;
    UniqueFd write_end;
};

Result<Pipe> make_pipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return fail("could not make a pipe: " + system_error(errno));
    return Pipe{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

std::string first_line(std::string_view text) {
    return std::string(text.substr(0, text.find('\n')));
}

// The keeper's exit status, waiting for it (its standard output has ended,
// so it has exited or is about to).
int exit_status_of(pid_t keeper) {
    int status = 0;
    while (::waitpid(keeper, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Status keeper_result(pid_t keeper, const Result<std::string>& said, const Status& written) {
    if (!said) {
        kill_process_group(keeper, SIGKILL);
        (void)exit_status_of(keeper);
        return fail("the clipboard keeper did not answer: " + said.error());
    }
    const int status = exit_status_of(keeper);
    if (status == 0 && written)
        return {};
    if (!said->empty())
        return fail(first_line(*said));
    if (!written)
        return fail("could not hand the content to the clipboard keeper: " + written.error());
    return fail("the clipboard keeper failed (status " + std::to_string(status) + ")");
}

// The keeper's side: the content, then the clipboard taken with it.
Result<ClipboardContent> read_content() {
    const std::string bytes =
        TRY(with_context(read_to_end_before(STDIN_FILENO, PipeClock::now() + kHandoverDeadline,
                                            [](std::size_t read) -> Status {
                                                if (read > kClipboardSizeLimit + kHeaderAllowance)
                                                    return fail("more than the clipboard's limit");
                                                return {};
                                            }),
                         "could not read the content"));
    return decode_clipboard_content(bytes);
}

void serve(const ClipboardContent& content, std::string_view mime_type, UniqueFd fd) {
    const auto item = std::ranges::find(content, mime_type, &ClipboardItem::mime_type);
    if (item == content.end())
        return;
    // A reader that went away or stalled loses its copy, nobody else's.
    (void)write_before(fd.get(), item->data, PipeClock::now() + kServeDeadline);
}

Result<std::unique_ptr<DataControlDevice>> take_clipboard(const ClipboardContent& content) {
    auto device = TRY(DataControlDevice::open());
    std::vector<std::string> types;
    for (const ClipboardItem& item : content)
        types.push_back(item.mime_type);
    TRY(device->offer(types, [&content](std::string_view mime_type, UniqueFd fd) {
        serve(content, mime_type, std::move(fd));
    }));
    return device;
}

void detach_streams() {
    ::setsid();
    const int null_device = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        ::dup2(null_device, stream);
    if (null_device > STDERR_FILENO)
        ::close(null_device);
}

int say_failure(const std::string& text) {
    std::printf("the clipboard keeper: %s\n", text.c_str());
    std::fflush(stdout);
    return 1;
}

} // namespace

Status hand_to_clipboard_keeper(const std::string& keeper_path, const ClipboardContent& content) {
    Pipe input = TRY(make_pipe());
    Pipe output = TRY(make_pipe());
    const ChildOptions options{.streams = {.input = input.read_end.get(),
                                           .output = output.write_end.get(),
                                           .error = output.write_end.get()}};
    const std::vector<std::string> words{std::string(kClipboardKeeperName)};
    const pid_t keeper = TRY(
        with_context(spawn_child(keeper_path, words, options), "could not start " + keeper_path));
    input.read_end.reset();
    output.write_end.reset();
    const auto deadline = PipeClock::now() + kHandoverDeadline;
    const Status written =
        write_before(input.write_end.get(), encode_clipboard_content(content), deadline);
    input.write_end.reset();
    const Result<std::string> said =
        read_to_end_before(output.read_end.get(), deadline, [](std::size_t read) -> Status {
            if (read > kKeeperSaysAtMost)
                return fail("it said too much");
            return {};
        });
    return keeper_result(keeper, said, written);
}

int clipboard_keeper_main() {
    // A reader that closes its pipe early fails that one write.
    ::signal(SIGPIPE, SIG_IGN);
    auto content = read_content();
    if (!content)
        return say_failure(content.error());
    auto device = take_clipboard(*content);
    if (!device)
        return say_failure(device.error());
    std::fflush(stdout);
    const pid_t server = ::fork();
    if (server < 0)
        return say_failure("could not fork: " + system_error(errno));
    if (server > 0)
        ::_exit(0); // the child owns the connection now; nothing of it is touched here
    detach_streams();
    (void)(*device)->dispatch_until([&] { return (*device)->offer_cancelled(); }, std::nullopt);
    return 0;
}

} // namespace kestrelon
