#pragma once

#include <chrono>

namespace kestrelon {

// A point on a monotonic clock, as the time since that clock's arbitrary
// epoch. The engine thread passes steady_clock readings; tests and
// `kestrelon-cli simulate` pass simulated time.
using MonotonicTime = std::chrono::nanoseconds;

} // namespace kestrelon
