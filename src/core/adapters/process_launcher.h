#pragma once

// Runs a short-lived program to its end with both output streams captured:
// the tool detection's `--version` calls. The POSIX implementation lives in
// platform/posix/posix_process_launcher.h.

#include "core/result.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kestrelon {

struct ProcessRequest {
    // A path, or a bare name looked up in `search_path` as a shell would.
    std::string program;
    std::vector<std::string> arguments;
    // The PATH value for the lookup of a bare name; nullopt when unset.
    std::optional<std::string> search_path;
    // The process is killed when it has not ended this long after its start.
    std::chrono::milliseconds deadline{2000};
    // How often the launcher checks whether the process has ended.
    std::chrono::milliseconds poll_interval{10};
};

struct FinishedProcess {
    int exit_code = 0;
    std::string standard_output;
    std::string standard_error;
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    // Starts the program with standard input connected to nothing, waits for
    // its end and collects both streams. Fails when it cannot be started,
    // misses the deadline (it is then killed and waited for), ends through a
    // signal or cannot be waited for. No child process outlives the call.
    virtual Result<FinishedProcess> run_to_completion(const ProcessRequest& request) = 0;
};

} // namespace kestrelon
