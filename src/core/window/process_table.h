#pragma once

// What the focused-tool search reads about processes: one record per
// process and its children, through a small interface so the search can run
// over a fake table. The POSIX implementation reads /proc
// (platform/posix/proc_process_table.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

using ProcessId = unsigned long;

struct ProcessRecord {
    ProcessId pid = 0;
    ProcessId parent = 0;
    long process_group = 0;
    // The device number of the controlling terminal, 0 without one.
    long terminal = 0;
    // The process group in the foreground of that terminal, -1 without one.
    long foreground_group = -1;
    // The kernel's command name (at most 15 bytes; a program may set it).
    std::string command_name;
    // The file name of the executable, nullopt when it cannot be read.
    std::optional<std::string> executable_name;
    std::vector<std::string> arguments;

    bool operator==(const ProcessRecord&) const = default;
};

class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    // nullopt when the process has ended (or cannot be read).
    virtual std::optional<ProcessRecord> process(ProcessId pid) = 0;
    // Empty when it has none or has ended.
    virtual std::vector<ProcessId> children(ProcessId pid) = 0;
    // How often the process's threads have been switched to so far; nullopt
    // when it cannot be read. A process that has not woken since has read
    // and written nothing.
    virtual std::optional<std::uint64_t> wakeups(ProcessId pid) = 0;
};

// The fields of a /proc/PID/stat line that a ProcessRecord keeps: pid,
// command name, parent, group, terminal and foreground group. The command
// name may hold spaces and parentheses ("tmux: client", "a) (b"), so the
// fields after it are counted from its last ')'. nullopt when malformed.
std::optional<ProcessRecord> parse_process_stat(std::string_view line);

// The NUL-separated arguments of /proc/PID/cmdline.
std::vector<std::string> parse_command_line(std::string_view bytes);

// The device path of a terminal device number: "/dev/pts/N" for the
// pseudo-terminals (majors 136 to 143), "/dev/ttyN" for the consoles;
// nullopt for 0 and any other device.
std::optional<std::string> terminal_path_of(long device);

} // namespace kestrelon
