#pragma once

// EpochClock over the system's wall clock.

#include "core/adapters/epoch_clock.h"

namespace kestrelon {

class SystemEpochClock final : public EpochClock {
public:
    Result<std::uint64_t> milliseconds_since_epoch() override;
};

} // namespace kestrelon
