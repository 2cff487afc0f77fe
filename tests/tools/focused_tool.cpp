// Names the profile the focused-tool walk finds under a process, over the
// real /proc and the real tmux, as the follower would for a terminal window
// owned by that process; with --signatures, also prints each process of the
// tree (pid, comm, exe's file name, argv) so a check can record what a real
// tool shows. Prints the profile id, or "unchanged".
//
// Usage: kestrelon-focused-tool [--signatures] PID [TITLE]

#include "core/window/focused_tool.h"
#include "core/window/tool_signatures.h"
#include "platform/posix/posix_process_launcher.h"
#include "platform/posix/proc_process_table.h"
#include "platform/posix/process_environment.h"

#include <charconv>
#include <iostream>
#include <string>
#include <string_view>

namespace {

using namespace kestrelon;

// The top of the tree, where a tool shows: three levels, a few arguments.
constexpr int kPrintedLevels = 3;
constexpr std::size_t kPrintedArguments = 4;
constexpr std::size_t kArgumentWidth = 40;

void print_tree(ProcessTable& processes, ProcessId pid, int depth) {
    if (depth >= kPrintedLevels)
        return;
    const auto process = processes.process(pid);
    if (!process)
        return;
    std::cout << std::string(depth * 2, ' ') << pid << " comm=" << process->command_name
              << " exe=" << process->executable_name.value_or("?") << " argv=";
    for (std::size_t i = 0; i < process->arguments.size() && i < kPrintedArguments; ++i)
        std::cout << '[' << base_name(process->arguments[i]).substr(0, kArgumentWidth) << ']';
    std::cout << '\n';
    for (ProcessId child : processes.children(pid))
        print_tree(processes, child, depth + 1);
}

} // namespace

int main(int argc, char** argv) {
    int next = 1;
    const bool signatures = argc > next && std::string_view(argv[next]) == "--signatures";
    next += signatures ? 1 : 0;
    ProcessId pid = 0;
    if (argc <= next ||
        std::from_chars(argv[next], argv[next] + std::string_view(argv[next]).size(), pid).ec !=
            std::errc{}) {
        std::cerr << "usage: kestrelon-focused-tool [--signatures] PID [TITLE]\n";
        return 2;
    }
    const std::string title = argc > next + 1 ? argv[next + 1] : "";
    ProcProcessTable processes;
    if (signatures)
        print_tree(processes, pid, 0);
    PosixProcessLauncher launcher;
    const TmuxAccess tmux{launcher, process_environment("PATH")};
    const auto profile = profile_of_focused_terminal({.pid = pid, .title = title}, processes, tmux);
    std::cout << (profile ? to_string(*profile) : "unchanged") << '\n';
    return 0;
}
