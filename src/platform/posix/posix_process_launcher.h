#pragma once

// ProcessLauncher over posix_spawn: standard input from /dev/null, both output
// streams through pipes drained while the child runs, a poll every interval
// until the deadline, then SIGKILL to the child's whole process group.

#include "core/adapters/process_launcher.h"

namespace kestrelon {

class PosixProcessLauncher final : public ProcessLauncher {
public:
    Result<FinishedProcess> run_to_completion(const ProcessRequest& request) override;
    std::optional<ExecutableFile> locate(const ProcessRequest& request) override;
};

} // namespace kestrelon
