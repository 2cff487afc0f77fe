#pragma once

// The one way this tree starts a child process. The child runs in a process
// group of its own, so that one kill reaches everything it starts; it gets
// default signal handling and an empty signal mask whatever this process has
// set; and it holds no descriptor but its three standard streams, so nothing
// this process has open (sockets, memory files, lock files, devices) leaks
// into a program we do not control.
//
//     ChildOptions options{.streams = {.input = kNullDevice, .output = pipe_end}};
//     pid_t pid = TRY(spawn_child(path, {"tool", "--version"}, options));
//     ...
//     kill_process_group(pid, SIGKILL);

#include "core/result.h"

#include <span>
#include <string>
#include <sys/types.h>

namespace kestrelon {

// Stand-ins for a descriptor in ChildStreams.
inline constexpr int kNullDevice = -1;   // the stream is /dev/null
inline constexpr int kSameAsParent = -2; // the stream is this process's own

// What the child gets as its standard streams: a descriptor of ours (it is
// duplicated, ours stays open) or one of the stand-ins above.
struct ChildStreams {
    int input = kSameAsParent;
    int output = kSameAsParent;
    int error = kSameAsParent;
};

struct ChildOptions {
    ChildStreams streams;
    // The child is killed when the thread that started it ends: a safety net
    // for the day this process dies without ending the child itself.
    bool end_with_parent = false;
};

// Starts `executable` with `words` as its argument vector (the first word is
// the program's own name) and this process's environment. Fails with the
// system's message when it cannot be started (the child is then reaped).
Result<pid_t> spawn_child(const std::string& executable, std::span<const std::string> words,
                          const ChildOptions& options);

// Sends `signal` to the child's process group and to the child itself, which
// may have left the group.
void kill_process_group(pid_t child, int signal);

} // namespace kestrelon
