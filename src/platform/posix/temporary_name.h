#pragma once

// Names for the temporary files an atomic write starts from.

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrelon {

// ".tmp" followed by 6 characters drawn uniformly from A-Z, a-z and 0-9, from
// a fast per-thread generator.
std::string random_temporary_name();

// True for exactly the six characters random_temporary_name draws after ".tmp".
bool is_temporary_name_suffix(std::string_view text);

// Re-seeds this thread's generator from the operating system's random source
// (after repeated name collisions, which hint at a predictable seed).
void reseed_temporary_names();

// Sets this thread's generator to a known state, so that a test can foresee
// the next name.
void seed_temporary_names(std::uint64_t seed);

} // namespace kestrelon
