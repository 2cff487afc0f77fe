#pragma once

// The settings file's `activeProfile`: the profile last chosen, which the
// start-up step restores into the engine, so that a restart keeps it. A
// first start (no key) keeps the engine's initial profile, `claude`.

#include "core/json.h"
#include "core/vocabulary.h"

#include <optional>
#include <string_view>

namespace kestrelon {

inline constexpr std::string_view kActiveProfileKey = "activeProfile";

// Only the strings "claude", "gemini", "codex" and "terminal" count; a
// missing key, another JSON type and any other text give nullopt.
std::optional<Profile> restorable_profile(const std::optional<Json>& stored);

} // namespace kestrelon
