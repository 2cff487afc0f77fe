#pragma once

// The process's own environment, in the shape the core's environment
// readers take (an injected `name -> value` lookup).

#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

// The variable's value, or nullopt when it is not set.
std::optional<std::string> process_environment(std::string_view name);

// A variable naming a directory (XDG_RUNTIME_DIR, TMPDIR, HOME and the
// like): an empty value counts as unset, as the XDG base-directory rules
// say, so that "" never becomes a relative path.
std::optional<std::string> process_environment_directory(std::string_view name);

} // namespace kestrelon
