#include "core/adapters/tool_list.h"

#include <vector>

namespace kestrelon {

Result<std::filesystem::path> home_dir(const AdapterEnvironment& environment) {
    // An empty value counts as unset: it would put every configuration path
    // relative to whatever the current directory happens to be.
    if (environment.home && !environment.home->empty())
        return std::filesystem::path(*environment.home);
    if (environment.user_profile && !environment.user_profile->empty())
        return std::filesystem::path(*environment.user_profile);
    return fail("Could not locate the user home directory");
}

std::optional<std::string_view> config_relative_path(Profile profile) {
    switch (profile) {
    case Profile::Claude:
        return ".claude/keybindings.json";
    case Profile::Gemini:
        return ".gemini/keybindings.json";
    case Profile::Codex:
        return ".codex/config.toml";
    case Profile::Terminal:
        return std::nullopt;
    }
    return std::nullopt;
}

namespace {

std::optional<std::filesystem::path> set_folder(const std::optional<std::string>& variable) {
    if (!variable || variable->empty())
        return std::nullopt;
    return std::filesystem::path(*variable).lexically_normal();
}

} // namespace

std::optional<std::filesystem::path> config_path(Profile profile, const std::filesystem::path& home,
                                                 const AdapterEnvironment& environment) {
    auto relative = config_relative_path(profile);
    if (!relative)
        return std::nullopt;
    if (profile == Profile::Claude)
        if (auto folder = set_folder(environment.claude_config_dir))
            return *folder / "keybindings.json";
    if (profile == Profile::Codex)
        if (auto folder = set_folder(environment.codex_home))
            return *folder / "config.toml";
    if (profile == Profile::Gemini)
        if (auto folder = set_folder(environment.gemini_cli_home))
            return *folder / *relative;
    return home / *relative;
}

std::filesystem::path manifest_path(Profile profile, const std::filesystem::path& home) {
    return home / ".kestrelon" / "adapters" / (std::string(to_string(profile)) + ".json");
}

namespace {

struct PathComponents {
    bool rooted = false;
    std::vector<std::string_view> names;

    bool operator==(const PathComponents&) const = default;
};

// Splits at either separator; repeated separators count as one, as they do
// for the file system.
PathComponents components_of(std::string_view text) {
    auto is_separator = [](char c) {
        return c == '/' || c == '\\';
    };
    PathComponents parts;
    parts.rooted = !text.empty() && is_separator(text.front());
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !is_separator(text[i]))
            continue;
        if (i > start)
            parts.names.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    return parts;
}

} // namespace

bool same_path_text(std::string_view left, std::string_view right) {
    return components_of(left) == components_of(right);
}

} // namespace kestrelon
