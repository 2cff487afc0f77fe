#pragma once

// The wall clock the backup names are stamped with. A clock set before 1970
// fails the operation that needs it with "System clock error: " + reason.

#include "core/result.h"

#include <cstdint>

namespace kestrelon {

class EpochClock {
public:
    virtual ~EpochClock() = default;

    // Milliseconds since 1970-01-01 00:00 UTC, or the "System clock error: "
    // text when the clock is set earlier.
    virtual Result<std::uint64_t> milliseconds_since_epoch() = 0;
};

// Whole seconds since 1970-01-01 00:00 UTC.
inline Result<std::uint64_t> seconds_since_epoch(EpochClock& clock) {
    auto milliseconds = clock.milliseconds_since_epoch();
    if (!milliseconds)
        return milliseconds;
    return *milliseconds / 1000;
}

} // namespace kestrelon
