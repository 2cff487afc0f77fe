#pragma once

// Where the application keeps its data: $XDG_DATA_HOME/dev.kestrelon.app,
// or ~/.local/share/dev.kestrelon.app when XDG_DATA_HOME is unset, empty or
// relative (the XDG rule), HOME giving the home directory.

#include "core/result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

inline constexpr std::string_view kApplicationIdentifier = "dev.kestrelon.app";

// Looks an environment variable up; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

Result<std::filesystem::path> application_data_directory(const EnvironmentLookup& environment);

} // namespace kestrelon
