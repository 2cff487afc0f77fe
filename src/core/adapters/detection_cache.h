#pragma once

// What each executable answered to `--version`, kept per executable file
// (path, size, modification time) so that a status refresh does not run an
// unchanged tool again; a reinstalled or updated tool is a new entry.
// Shared by the detections that run at the same time.

#include "core/adapters/process_launcher.h"

#include <map>
#include <mutex>
#include <optional>

namespace kestrelon {

class DetectionCache {
public:
    // An answer or a failure other than a missed deadline: a slow start
    // (a busy machine, a first run) is tried again next time.
    std::optional<Result<FinishedProcess>> find(const ExecutableFile& file) const;
    void store(const ExecutableFile& file, const Result<FinishedProcess>& outcome);

private:
    mutable std::mutex mutex_;
    std::map<ExecutableFile, Result<FinishedProcess>> outcomes_;
};

} // namespace kestrelon
