#pragma once

// The process's own environment, in the shape the core's environment
// readers take (an injected `name -> value` lookup).

#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

// The variable's value, or nullopt when it is not set.
std::optional<std::string> process_environment(std::string_view name);

} // namespace kestrelon
