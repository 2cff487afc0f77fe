#pragma once

// ProcessLauncher over spawn_child: standard input from /dev/null, both output
// streams through pipes drained while the child runs, a poll every interval
// until the deadline, then SIGKILL to the child's whole process group.

#include "core/adapters/process_launcher.h"

#include <functional>

namespace kestrelon {

// The executable a request's program names: a path as it stands, a bare name
// looked up in the request's search path; nullopt when there is none.
std::optional<std::string> resolve_program(const ProcessRequest& request);

// What a caller in the platform layer may ask beyond the core's request, for
// a program we do not control (a user's speech recogniser).
struct ProgramControl {
    // Whatever the program started that is still in its process group is
    // killed when the program ends, so nothing it started outlives the run.
    bool end_group_at_exit = false;
    // The program is killed when the calling thread ends (a crash of ours).
    bool end_with_parent = false;
    // Asked at every poll; true kills the program's group and fails the run
    // with kAbandoned.
    std::function<bool()> abandon;
};

// The failure text of a run its caller abandoned.
inline constexpr std::string_view kAbandoned = "stopped before it finished";

// run_to_completion with the controls above.
Result<FinishedProcess> run_program(const ProcessRequest& request, const ProgramControl& control);

class PosixProcessLauncher final : public ProcessLauncher {
public:
    Result<FinishedProcess> run_to_completion(const ProcessRequest& request) override;
    std::optional<ExecutableFile> locate(const ProcessRequest& request) override;
};

} // namespace kestrelon
