#pragma once

// Runs a sidecar program (shipped beside the app's executable) to the end
// without blocking the GTK main thread: the callback receives its exit code
// or signal and its captured output, on the main thread.

#include "core/result.h"
#include "platform/posix/executable_directory.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrelon {

struct SidecarOutput {
    std::optional<int> code;
    std::optional<int> signal;
    std::string stdout_text;
    std::string stderr_text;
};

void run_sidecar(const std::string& path, const std::vector<std::string>& arguments,
                 std::function<void(Result<SidecarOutput>)> done);

} // namespace kestrelon
