#include "core/adapters/tool_adapter_status.h"

#include "core/adapters/binding_plan.h"
#include "core/adapters/content_hash.h"
#include "tests/core/adapters/fake_adapter_services.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

constexpr const char* kConfig = "/home/u/.claude/keybindings.json";
constexpr const char* kManifest = "/home/u/.kestrelon/adapters/claude.json";

std::string manifest_for(std::string_view hash, std::string_view backup = "null") {
    return R"({"version":1,"profile":"claude","configPath":"/home/u/.claude/keybindings.json",)"
           R"("backupPath":)" +
           std::string(backup) + R"(,"originalExisted":false,"installedHash":")" +
           std::string(hash) + "\"}";
}

std::string planned_fresh() {
    return plan_claude_bindings("").value().content;
}

TEST(ToolAdapterStatus, MessageDecisionTable) {
    const std::string installed = planned_fresh();
    const std::string conflicting =
        R"({"bindings":[{"context":"Chat","bindings":{"alt+shift+n":"x"}}]})";
    struct Case {
        const char* desc;
        std::optional<std::string> version_output; // nullopt: not detected
        std::optional<std::string> config;
        std::optional<std::string> manifest;
        AdapterMode mode;
        bool repairable;
        const char* message;
    };
    const Case cases[] = {
        {"not detected", std::nullopt, std::nullopt, std::nullopt, AdapterMode::Native, false,
         "CLI not detected in PATH or common user install locations. Native mappings remain "
         "available; optimized installation is disabled."},
        {"no version", "Claude Code", std::nullopt, std::nullopt, AdapterMode::Native, false,
         "CLI detected, but its version could not be evaluated. Native mappings remain "
         "available; optimized installation is disabled."},
        {"too old", "2.1.17", std::nullopt, std::nullopt, AdapterMode::Native, false,
         "This CLI predates Kestrelon's verified keybinding API. Native mappings remain "
         "available; update the CLI to enable optimized bindings."},
        {"conflicts", "2.1.18", conflicting, std::nullopt, AdapterMode::Native, false,
         "Resolve the listed conflicts before installing."},
        {"ready", "2.1.18", std::nullopt, std::nullopt, AdapterMode::Native, false,
         "Native mode is active. Review the exact bindings before installing."},
        {"installed", "2.1.18", installed, manifest_for(content_hash(installed)),
         AdapterMode::Optimized, false, "Optimized bindings are installed."},
        {"edited elsewhere, entries in place", "2.1.18", installed + " ",
         manifest_for(content_hash(installed)), AdapterMode::Optimized, false,
         "Optimized bindings are installed."},
        {"drifted: the entries are gone", "2.1.18", R"({"bindings":[]})",
         manifest_for(content_hash(installed)), AdapterMode::Native, true,
         "The config changed after installation. Native mode is active; removal will preserve "
         "unrelated edits."},
        {"installed, drifted into conflicts", "2.1.18", conflicting,
         manifest_for(content_hash(installed)), AdapterMode::Native, true,
         "The config changed after installation. Native mode is active; removal will preserve "
         "unrelated edits."},
        {"installed, config deleted", "2.1.18", std::nullopt, manifest_for(content_hash(installed)),
         AdapterMode::Native, true,
         "The config changed after installation. Native mode is active; removal will preserve "
         "unrelated edits."},
        {"installed, tool downgraded", "2.1.17", installed, manifest_for(content_hash(installed)),
         AdapterMode::Native, false,
         "Bindings are installed, but this CLI version is outside Kestrelon's verified "
         "capability table. Native mode is active until the CLI is updated or the adapter is "
         "migrated."},
        {"installed, tool gone", std::nullopt, installed, manifest_for(content_hash(installed)),
         AdapterMode::Native, false,
         "Bindings are installed, but this CLI version is outside Kestrelon's verified "
         "capability table. Native mode is active until the CLI is updated or the adapter is "
         "migrated."},
        {"broken manifest counts as not installed", "2.1.18", installed, "{", AdapterMode::Native,
         false, "Native mode is active. Review the exact bindings before installing."},
    };
    for (const Case& c : cases) {
        testing::FakeAdapterServices services;
        if (c.version_output)
            services.launcher->answer("claude", *c.version_output);
        if (c.config)
            services.files->files[kConfig] = *c.config;
        if (c.manifest)
            services.files->files[kManifest] = *c.manifest;
        ToolAdapterStatus status =
            tool_adapter_status(Profile::Claude, "/home/u", services.context());
        EXPECT_EQ(status.message, c.message) << c.desc;
        EXPECT_EQ(status.mode, c.mode) << c.desc;
        EXPECT_EQ(status.repairable, c.repairable) << c.desc;
        EXPECT_EQ(status.installed, c.manifest && *c.manifest != "{") << c.desc;
        EXPECT_TRUE(services.files->writes.empty()) << c.desc << ": a status never writes";
    }
}

TEST(ToolAdapterStatus, ReadyRecordAsJson) {
    testing::FakeAdapterServices services;
    services.launcher->answer("claude", "2.1.20 (Claude Code)\n");
    Json record = to_json(tool_adapter_status(Profile::Claude, "/home/u", services.context()));
    EXPECT_EQ(record.dump(), R"({"profile":"claude","mode":"native","supported":true,)"
                             R"j("detected":true,"version":"2.1.20 (Claude Code)",)j"
                             R"("executablePath":"claude","capabilityState":"optimized",)"
                             R"("capabilities":["native-mapping","optimized-bindings"],)"
                             R"("installed":false,"repairable":false,)"
                             R"("configPath":"/home/u/.claude/keybindings.json",)"
                             R"("backupPath":null,"preview":["Chat: alt+shift+n → chat:newline",)"
                             R"("Global: alt+shift+t → app:toggleTodos",)"
                             R"("Global: alt+shift+o → app:toggleTranscript",)"
                             R"("Task: alt+shift+b → task:background",)"
                             R"("Chat: alt+shift+m → chat:cycleMode"],"conflicts":[],)"
                             R"("message":"Native mode is active. Review the exact bindings )"
                             R"(before installing."})");
}

TEST(ToolAdapterStatus, CapabilityStates) {
    struct Case {
        std::optional<std::string> version_output;
        const char* state;
        std::vector<std::string> capabilities;
    };
    const Case cases[] = {
        {"2.1.18", "optimized", {"native-mapping", "optimized-bindings"}},
        {"2.0.0", "fallback", {"native-mapping", "version-sensitive-actions-unavailable"}},
        {"unknown", "fallback", {"native-mapping", "version-sensitive-actions-unavailable"}},
        {std::nullopt, "native", {"native-mapping"}},
    };
    for (const Case& c : cases) {
        testing::FakeAdapterServices services;
        if (c.version_output)
            services.launcher->answer("claude", *c.version_output);
        auto status = tool_adapter_status(Profile::Claude, "/home/u", services.context());
        EXPECT_EQ(to_string(status.capability_state), c.state);
        EXPECT_EQ(status.capabilities, c.capabilities);
    }
}

TEST(ToolAdapterStatus, UnreadableOrUnplannableConfigIsReported) {
    const std::string link_text =
        std::string("tool config is a symbolic link. Kestrelon will not replace it: ") + kConfig;
    struct Case {
        const char* desc;
        bool symlink;
        std::string content;
        std::string want_prefix;
    };
    const Case cases[] = {
        {"symbolic link", true, "", link_text},
        {"not JSON", false, "{", "Claude keybindings are not valid JSON: "},
        {"root array", false, "[]", "Claude keybindings must be a JSON object"},
    };
    for (const Case& c : cases) {
        testing::FakeAdapterServices services;
        services.launcher->answer("claude", "2.1.18");
        if (c.symlink)
            services.files->symlinks[kConfig] = "/elsewhere";
        else
            services.files->files[kConfig] = c.content;
        auto status = tool_adapter_status(Profile::Claude, "/home/u", services.context());
        ASSERT_EQ(status.conflicts.size(), 1u) << c.desc;
        EXPECT_TRUE(status.conflicts[0].starts_with(c.want_prefix)) << status.conflicts[0];
        EXPECT_EQ(status.message, status.conflicts[0]) << c.desc;
        EXPECT_TRUE(status.preview.empty()) << c.desc;
    }
}

TEST(ToolAdapterStatus, InstalledRecordNamesTheBackup) {
    testing::FakeAdapterServices services;
    services.launcher->answer("claude", "2.1.18");
    const std::string installed = planned_fresh();
    services.files->files[kConfig] = installed;
    services.files->files[kManifest] = manifest_for(content_hash(installed), "\"/b/k.json\"");
    auto status = tool_adapter_status(Profile::Claude, "/home/u", services.context());
    EXPECT_EQ(status.backup_path, "/b/k.json");
    EXPECT_EQ(status.mode, AdapterMode::Optimized);
}

TEST(ToolAdapterStatus, TerminalRecordIsFixed) {
    testing::FakeAdapterServices services;
    services.environment.shell = "/usr/bin/bash";
    Json record = to_json(tool_adapter_status(Profile::Terminal, "/home/u", services.context()));
    EXPECT_EQ(record.dump(), R"({"profile":"terminal","mode":"native","supported":false,)"
                             R"("detected":true,"version":"bash","executablePath":"/usr/bin/bash",)"
                             R"("capabilityState":"native","capabilities":["native-shell"],)"
                             R"("installed":false,"repairable":false,"configPath":"",)"
                             R"("backupPath":null,"preview":[],"conflicts":[],)"
                             R"("message":"Terminal already uses the universal native mapping."})");
    services.environment.shell.reset();
    Json unset = to_json(tool_adapter_status(Profile::Terminal, "/home/u", services.context()));
    EXPECT_TRUE(unset["version"].is_null());
    EXPECT_TRUE(unset["executablePath"].is_null());
    EXPECT_TRUE(services.launcher->started.empty());
}

TEST(ToolAdapterStatus, TextThatIsNotUtf8CrossesAsReplacementCharacters) {
    testing::FakeAdapterServices services;
    services.environment.shell = "/bin/\xff";
    Json record = to_json(tool_adapter_status(Profile::Terminal, "/home/u", services.context()));
    EXPECT_EQ(record["executablePath"], "/bin/\uFFFD");
    EXPECT_NO_THROW((void)record.dump());
}

} // namespace
} // namespace kestrelon
