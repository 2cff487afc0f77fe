#include "platform/posix/proc_process_table.h"

#include "platform/posix/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace kestrelon {
namespace {

// The bytes of a /proc file, read until its end (its size reads as 0);
// nullopt when it cannot be opened, as when the process has ended.
std::optional<std::string> read_proc_file(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return std::nullopt;
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0)
            return bytes;
        if (got < 0 && errno != EINTR)
            return std::nullopt;
        if (got > 0)
            bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

std::optional<std::string> executable_file_name(const std::filesystem::path& link) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return std::nullopt;
    std::string_view path(target, static_cast<std::size_t>(length));
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted))
        path.remove_suffix(kDeleted.size());
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::optional<ProcessId> pid_of_name(std::string_view name) {
    ProcessId pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc{} || end != name.data() + name.size() || pid == 0)
        return std::nullopt;
    return pid;
}

void append_pids(std::string_view text, std::vector<ProcessId>& out) {
    while (!text.empty()) {
        const auto start = text.find_first_not_of(" \n");
        if (start == std::string_view::npos)
            return;
        text.remove_prefix(start);
        const auto end = std::min(text.find_first_of(" \n"), text.size());
        if (const auto pid = pid_of_name(text.substr(0, end)))
            out.push_back(*pid);
        text.remove_prefix(end);
    }
}

// The entries of a directory, without throwing when it changes or vanishes
// while it is read (processes end at any time).
std::vector<std::filesystem::path> entries_of(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    std::filesystem::directory_iterator entry(directory, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error))
        entries.push_back(entry->path());
    return entries;
}

// The voluntary and involuntary context switches a thread's status lists.
std::optional<std::uint64_t> context_switches_in(std::string_view status) {
    std::optional<std::uint64_t> total;
    for (const std::string_view name :
         {"\nvoluntary_ctxt_switches:", "\nnonvoluntary_ctxt_switches:"}) {
        const auto at = status.find(name);
        if (at == std::string_view::npos)
            return std::nullopt;
        auto value = status.substr(at + name.size());
        value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
        std::uint64_t count = 0;
        if (std::from_chars(value.data(), value.data() + value.size(), count).ec != std::errc{})
            return std::nullopt;
        total = total.value_or(0) + count;
    }
    return total;
}

} // namespace

ProcProcessTable::ProcProcessTable(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<ProcessRecord> ProcProcessTable::process(ProcessId pid) {
    const auto directory = root_ / std::to_string(pid);
    const auto stat = read_proc_file(directory / "stat");
    if (!stat)
        return std::nullopt;
    auto record = parse_process_stat(*stat);
    if (!record || record->pid != pid)
        return std::nullopt;
    record->executable_name = executable_file_name(directory / "exe");
    if (const auto command_line = read_proc_file(directory / "cmdline"))
        record->arguments = parse_command_line(*command_line);
    return record;
}

std::vector<ProcessId> ProcProcessTable::children(ProcessId pid) {
    const auto tasks = root_ / std::to_string(pid) / "task";
    std::error_code error;
    if (!std::filesystem::exists(tasks / std::to_string(pid) / "children", error))
        return std::filesystem::exists(tasks, error) ? children_by_scan(pid)
                                                     : std::vector<ProcessId>{};
    // Each thread lists the children it started.
    std::vector<ProcessId> found;
    for (const auto& task : entries_of(tasks))
        if (const auto listed = read_proc_file(task / "children"))
            append_pids(*listed, found);
    return found;
}

std::vector<ProcessId> ProcProcessTable::children_by_scan(ProcessId pid) {
    std::vector<ProcessId> found;
    for (const auto& entry : entries_of(root_)) {
        const auto child = pid_of_name(entry.filename().native());
        if (!child)
            continue;
        const auto stat = read_proc_file(entry / "stat");
        const auto record = stat ? parse_process_stat(*stat) : std::nullopt;
        if (record && record->pid == *child && record->parent == pid)
            found.push_back(*child);
    }
    return found;
}

std::optional<std::uint64_t> ProcProcessTable::wakeups(ProcessId pid) {
    const auto tasks = entries_of(root_ / std::to_string(pid) / "task");
    if (tasks.empty())
        return std::nullopt;
    std::uint64_t total = 0;
    for (const auto& task : tasks) {
        const auto status = read_proc_file(task / "status");
        const auto switches = status ? context_switches_in(*status) : std::nullopt;
        if (!switches)
            return std::nullopt; // a thread that ended mid-read: no count to trust
        total += *switches;
    }
    return total;
}

} // namespace kestrelon
