#pragma once

// What the main window's page may call through the bridge besides the
// seventeen commands, which need no grant. Shell operations are named
// "plugin:<area>|<operation>" ("plugin:store|set", "plugin:window|title");
// the granted ones are the rows of the shell operation table
// (shell_operations.h), everything else is refused.
//
//     check_operation("plugin:window|set_title")
//     // fail("Not allowed: plugin:window|set_title is not granted to the main window")

#include "core/result.h"

#include <string_view>

namespace kestrelon {

// The one program the page may execute, as a sidecar shipped beside the app.
inline constexpr std::string_view kSpeechSidecar = "binaries/kestrelon-stt";

bool is_shell_operation(std::string_view name);

// Succeeds when the main window holds a grant for the shell operation.
Status check_operation(std::string_view operation);

// The execute scope: only the speech-to-text sidecar, run as a sidecar.
Status check_execute(std::string_view program, bool sidecar);

} // namespace kestrelon
