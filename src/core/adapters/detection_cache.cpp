#include "core/adapters/detection_cache.h"

namespace kestrelon {

std::optional<Result<FinishedProcess>> DetectionCache::find(const ExecutableFile& file) const {
    std::lock_guard lock(mutex_);
    auto found = outcomes_.find(file);
    if (found == outcomes_.end())
        return std::nullopt;
    return found->second;
}

void DetectionCache::store(const ExecutableFile& file, const Result<FinishedProcess>& outcome) {
    if (!outcome && outcome.error() == kDeadlineMissed)
        return;
    std::lock_guard lock(mutex_);
    // Entries of an older build of the same path can never match again.
    std::erase_if(outcomes_, [&](const auto& entry) { return entry.first.path == file.path; });
    outcomes_.insert_or_assign(file, outcome);
}

} // namespace kestrelon
