#include "platform/posix/system_epoch_clock.h"

#include <chrono>

namespace kestrelon {

Result<std::uint64_t> SystemEpochClock::milliseconds_since_epoch() {
    auto since_epoch = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    if (since_epoch.count() < 0)
        return fail("System clock error: the system clock is set before 1970-01-01 00:00 UTC");
    return static_cast<std::uint64_t>(since_epoch.count());
}

} // namespace kestrelon
