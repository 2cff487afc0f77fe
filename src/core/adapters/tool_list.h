#pragma once

// The tools that can carry an adapter, where each keeps its configuration,
// where the user's home is and where the adapter manifests live.

#include "core/adapters/adapter_context.h"
#include "core/result.h"
#include "core/vocabulary.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace kestrelon {

// HOME when set, else USERPROFILE; otherwise
// "Could not locate the user home directory".
Result<std::filesystem::path> home_dir(const AdapterEnvironment& environment);

// The configuration file relative to the home directory, as written in the
// manifest: ".claude/keybindings.json"; nullopt for `terminal`.
std::optional<std::string_view> config_relative_path(Profile profile);

// Where the tool itself reads its file, nullopt for `terminal`. Each tool
// lets a variable move its folder, read as the tool reads it (an empty
// value counts as unset): Claude Code reads $CLAUDE_CONFIG_DIR/keybindings.json,
// Codex $CODEX_HOME/config.toml and Gemini $GEMINI_CLI_HOME/.gemini/keybindings.json
// (it takes the variable as its home directory); otherwise home + the
// relative path.
std::optional<std::filesystem::path> config_path(Profile profile, const std::filesystem::path& home,
                                                 const AdapterEnvironment& environment = {});

// home + ".kestrelon/adapters/" + the profile id + ".json".
std::filesystem::path manifest_path(Profile profile, const std::filesystem::path& home);

// Whether two path texts name the same path, compared component by component
// with either '/' or '\' as the separator: "C:\u\.codex/config.toml" and
// "C:/u/.codex/config.toml" are the same.
bool same_path_text(std::string_view left, std::string_view right);

} // namespace kestrelon
