#pragma once

// ProcessLauncher over spawn_child: standard input from /dev/null, both output
// streams through pipes drained while the child runs, a poll every interval
// until the deadline, then SIGKILL to the child's whole process group.

#include "core/adapters/process_launcher.h"

namespace kestrelon {

// The executable a request's program names: a path as it stands, a bare name
// looked up in the request's search path; nullopt when there is none.
std::optional<std::string> resolve_program(const ProcessRequest& request);

class PosixProcessLauncher final : public ProcessLauncher {
public:
    Result<FinishedProcess> run_to_completion(const ProcessRequest& request) override;
    std::optional<ExecutableFile> locate(const ProcessRequest& request) override;
};

} // namespace kestrelon
