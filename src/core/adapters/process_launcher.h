#pragma once

// Runs a short-lived program to its end with both output streams captured:
// the tool detection's `--version` calls. The POSIX implementation lives in
// platform/posix/posix_process_launcher.h.

#include "core/result.h"

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// The failure text of a process killed at its deadline.
inline constexpr std::string_view kDeadlineMissed = "did not finish before the deadline";

// The file a program name or path starts: its resolved path (links followed,
// `dir//bin` and `dir/./bin` alike), size and modification time. Two names
// with the same path are one executable; a changed size or time is a new one.
struct ExecutableFile {
    std::string path;
    std::uint64_t size = 0;
    std::int64_t modified_nanoseconds = 0;

    friend auto operator<=>(const ExecutableFile&, const ExecutableFile&) = default;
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

    // The executable file the request's program would start, found as
    // run_to_completion finds it; nullopt when there is none.
    virtual std::optional<ExecutableFile> locate(const ProcessRequest& request) = 0;
};

} // namespace kestrelon
