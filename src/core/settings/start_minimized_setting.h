#pragma once

// The shell's own keys of the settings file, written by the page's "System"
// settings: `startMinimized` (the window starts iconified) and
// `launchOnStartup` (mirrors the desktop's autostart entry).

#include "core/json.h"

#include <optional>
#include <string_view>

namespace kestrelon {

inline constexpr std::string_view kStartMinimizedKey = "startMinimized";
inline constexpr std::string_view kLaunchOnStartupKey = "launchOnStartup";

// Only the JSON value true starts the window iconified; a missing key or any
// other value shows it normally.
bool start_minimized(const std::optional<Json>& stored);

} // namespace kestrelon
