#pragma once

// The process table of /proc: PID/stat for the ids, the terminal and the
// command name, PID/exe for the executable, PID/cmdline for the arguments,
// PID/task/TID/children for the children (or, on a kernel without those
// files, a scan of every PID/stat for the parent), PID/task/TID/status for
// the context switches of each thread.

#include "core/window/process_table.h"

#include <filesystem>

namespace kestrelon {

class ProcProcessTable final : public ProcessTable {
public:
    // `root` is "/proc" but for tests, which build a small tree of their own.
    explicit ProcProcessTable(std::filesystem::path root = "/proc");

    std::optional<ProcessRecord> process(ProcessId pid) override;
    std::vector<ProcessId> children(ProcessId pid) override;
    std::optional<std::uint64_t> wakeups(ProcessId pid) override;

private:
    std::vector<ProcessId> children_by_scan(ProcessId pid);

    std::filesystem::path root_;
};

} // namespace kestrelon
