#include "core/adapters/tool_list.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

TEST(HomeDir, HomeThenUserProfile) {
    struct Case {
        const char* desc;
        AdapterEnvironment environment;
        Result<std::filesystem::path> want;
    };
    const Case cases[] = {
        {"HOME wins", {.home = "/home/a", .user_profile = "/profiles/a"}, "/home/a"},
        {"USERPROFILE when HOME is unset", {.user_profile = "/profiles/a"}, "/profiles/a"},
        {"an empty HOME counts as unset",
         {.home = "", .user_profile = "/profiles/a"},
         "/profiles/a"},
        {"neither", {}, fail("Could not locate the user home directory")},
        {"both empty",
         {.home = "", .user_profile = ""},
         fail("Could not locate the user home directory")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(home_dir(c.environment), c.want) << c.desc;
}

TEST(ToolList, ConfigAndManifestPaths) {
    const std::filesystem::path home = "/home/u";
    EXPECT_EQ(config_path(Profile::Claude, home), "/home/u/.claude/keybindings.json");
    EXPECT_EQ(config_path(Profile::Gemini, home), "/home/u/.gemini/keybindings.json");
    EXPECT_EQ(config_path(Profile::Codex, home), "/home/u/.codex/config.toml");
    EXPECT_EQ(config_path(Profile::Terminal, home), std::nullopt);
    EXPECT_EQ(manifest_path(Profile::Codex, home), "/home/u/.kestrelon/adapters/codex.json");
    EXPECT_EQ(manifest_path(Profile::Terminal, home), "/home/u/.kestrelon/adapters/terminal.json");
}

TEST(SamePathText, ComparesComponentsWithEitherSeparator) {
    struct Case {
        const char* left;
        const char* right;
        bool want;
    };
    const Case cases[] = {
        {"/home/u/.codex/config.toml", "/home/u/.codex/config.toml", true},
        {"\\home\\u\\.codex\\config.toml", "/home/u/.codex/config.toml", true},
        {"C:\\Users\\u/.codex/config.toml", "C:/Users/u/.codex/config.toml", true},
        {"/home/u//.codex/config.toml", "/home/u/.codex/config.toml", true},
        {"/home/u/.codex/config.toml/", "/home/u/.codex/config.toml", true},
        {"home/u/.codex/config.toml", "/home/u/.codex/config.toml", false},
        {"/home/U/.codex/config.toml", "/home/u/.codex/config.toml", false},
        {"/home/u/.codex/config.toml", "/home/u/.gemini/keybindings.json", false},
        {"/home/u/.codex", "/home/u/.codex/config.toml", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(same_path_text(c.left, c.right), c.want) << c.left << " vs " << c.right;
}

// Each variable moves the file exactly as its tool reads it; empty is unset.
TEST(ToolList, ConfigFoldersFromTheToolsVariables) {
    const std::filesystem::path home = "/home/u";
    AdapterEnvironment moved{.claude_config_dir = "/c/claude",
                             .codex_home = "/c/codex/./x/..",
                             .gemini_cli_home = "/c/g"};
    EXPECT_EQ(config_path(Profile::Claude, home, moved), "/c/claude/keybindings.json");
    EXPECT_EQ(config_path(Profile::Codex, home, moved), "/c/codex/config.toml");
    EXPECT_EQ(config_path(Profile::Gemini, home, moved), "/c/g/.gemini/keybindings.json");
    EXPECT_EQ(config_path(Profile::Terminal, home, moved), std::nullopt);
    AdapterEnvironment empty{.claude_config_dir = "", .codex_home = "", .gemini_cli_home = ""};
    EXPECT_EQ(config_path(Profile::Claude, home, empty), "/home/u/.claude/keybindings.json");
    EXPECT_EQ(config_path(Profile::Codex, home, empty), "/home/u/.codex/config.toml");
    EXPECT_EQ(config_path(Profile::Gemini, home, empty), "/home/u/.gemini/keybindings.json");
}

} // namespace
} // namespace kestrelon
