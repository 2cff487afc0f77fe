#pragma once

// The one backend key of the settings file, `terminalVariant`: what the
// start-up step restores into the engine.

#include "core/json.h"
#include "core/vocabulary.h"

#include <optional>

namespace kestrelon {

// The variant to restore from the stored value: only the strings "zsh",
// "bash" and "powershell" count. A missing key, another JSON type, any other
// text and "unknown" give nullopt, leaving the engine's initial variant.
std::optional<TerminalVariant> restorable_terminal_variant(const std::optional<Json>& stored);

} // namespace kestrelon
