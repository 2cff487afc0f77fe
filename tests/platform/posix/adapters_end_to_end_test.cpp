// The adapters over real files in a temporary home, with fake tools on PATH.

#include "core/adapters/binding_plan.h"
#include "core/adapters/cli_detection.h"
#include "core/adapters/manifest.h"
#include "core/adapters/tool_adapters.h"
#include "platform/posix/system_adapter_context.h"
#include "tests/platform/posix/temporary_home.h"
#include "tests/support/result_matchers.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

using testing::ErrorIs;

namespace fs = std::filesystem;

constexpr const char* kConfig = ".claude/keybindings.json";
constexpr const char* kManifest = ".kestrelon/adapters/claude.json";

class AdaptersEndToEnd : public ::testing::Test {
protected:
    testing::TemporaryHome home;
    AdapterContext context = make_system_adapter_context();

    void SetUp() override {
        fs::create_directories(home / "bin");
        context.environment = {.home = home.path().string(),
                               .user_profile = std::nullopt,
                               .path = (home / "bin").string(),
                               .shell = "/bin/bash"};
    }

    CliDetection detect(Profile profile) { return detect_cli(profile, home.path(), context); }

    ToolAdapterStatus status() {
        return tool_adapter_status(Profile::Claude, home.path(), context);
    }

    std::vector<fs::path> backups() {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(home / ".claude"))
            if (entry.path().filename().string().find(".kestrelon-") != std::string::npos)
                found.push_back(entry.path());
        return found;
    }
};

TEST_F(AdaptersEndToEnd, DetectionThroughRealProcesses) {
    struct Case {
        const char* desc;
        const char* script; // the body of bin/claude; nullptr: none
        const char* local;  // the version ~/.local/bin/claude prints; nullptr: none
        std::optional<std::string> want_path;
        std::optional<std::string> want_version;
        bool want_supported;
    };
    const Case cases[] = {
        {"found by the bare name", "echo '2.1.20 (Claude Code)'", nullptr, "claude",
         "2.1.20 (Claude Code)", true},
        {"version only on standard error", "echo 2.1.18 >&2", nullptr, "claude", "2.1.18", true},
        {"exit code 1 skips to the next candidate", "echo 2.1.20; exit 1", "2.1.17", "", "2.1.17",
         false},
        {"output that is not UTF-8", "printf '2.1.20\\377\\n'", nullptr, "claude",
         "claude version unavailable", false},
        {"nothing installed", nullptr, nullptr, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        fs::remove_all(home / "bin");
        fs::remove_all(home / ".local");
        fs::create_directories(home / "bin");
        if (c.script)
            home.script("bin/claude", c.script);
        if (c.local)
            home.tool(".local/bin/claude", c.local);
        CliDetection detection = detect(Profile::Claude);
        std::optional<std::string> want_path = c.want_path;
        if (want_path && want_path->empty())
            want_path = (home / ".local/bin/claude").string();
        EXPECT_EQ(detection.executable_path, want_path) << c.desc;
        EXPECT_EQ(detection.version_text, c.want_version) << c.desc;
        EXPECT_EQ(detection.detected, want_path.has_value()) << c.desc;
        EXPECT_EQ(detection.supported, c.want_supported) << c.desc;
    }
}

TEST_F(AdaptersEndToEnd, RepeatedPathDirectoryIsTriedOnce) {
    const std::string counter = (home / "runs").string();
    home.script("bin/codex", "echo run >> '" + counter + "'; exit 1");
    const std::string bin = (home / "bin").string();
    context.environment.path = bin + ":" + bin + ":" + bin + "/";
    EXPECT_FALSE(detect(Profile::Codex).detected);
    // The bare name, the PATH entry and its other spellings all start one
    // file, which runs once.
    EXPECT_EQ(home.read("runs"), "run\n");
}

TEST_F(AdaptersEndToEnd, HangingToolIsKilledAndTheNextAnswers) {
    // Off PATH, so that only one candidate hangs for the whole deadline.
    context.environment.path = (home / "empty").string();
    home.script(".local/bin/gemini", "sleep 30");
    home.tool("bin/gemini", "0.35.0");
    CliDetection detection = detect(Profile::Gemini);
    EXPECT_EQ(detection.executable_path, (home / "bin/gemini").string());
    EXPECT_TRUE(detection.supported);
}

TEST_F(AdaptersEndToEnd, InstallEditRepairRestore) {
    home.tool("bin/claude", "2.1.20 (Claude Code)");
    const std::string user_file =
        R"({"bindings": [{"context": "Chat", "bindings": {"ctrl+e": "chat:externalEditor"}}]})";
    home.write(kConfig, user_file);
    fs::permissions(home / kConfig,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    auto installed = install_adapter(Profile::Claude, context);
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(installed->mode, AdapterMode::Optimized);
    EXPECT_EQ(home.read(kConfig), plan_claude_bindings(user_file)->content);
    EXPECT_EQ(fs::status(home / kConfig).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(backups().size(), 1u);
    EXPECT_TRUE(backups()[0].filename().string().starts_with("keybindings.json.kestrelon-backup-"));
    EXPECT_EQ(home.read(fs::relative(backups()[0], home.path()).string()), user_file);
    auto manifest = parse_manifest(home.read(kManifest));
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->backup_path, backups()[0].string());

    // The user adds a binding by hand: the adapter's entries are all still
    // there, so it stays installed.
    std::string edited = home.read(kConfig);
    edited.replace(edited.find("\"ctrl+e\""), 0, "\"ctrl+y\": \"chat:yank\",\n        ");
    home.write(kConfig, edited);
    EXPECT_EQ(status().mode, AdapterMode::Optimized);
    // And takes one of the adapter's out: drifted.
    const std::string ours = "\"alt+shift+b\": \"task:background\"";
    edited.replace(edited.find(ours), ours.size(), "\"ctrl+u\": \"task:background\"");
    home.write(kConfig, edited);
    ToolAdapterStatus drifted = status();
    EXPECT_EQ(drifted.mode, AdapterMode::Native);
    EXPECT_TRUE(drifted.repairable);

    auto repaired = repair_adapter(Profile::Claude, context);
    ASSERT_TRUE(repaired) << repaired.error();
    EXPECT_EQ(repaired->mode, AdapterMode::Optimized);
    EXPECT_EQ(backups().size(), 3u) << "original backup, safety snapshot, restore baseline";

    auto restored = restore_adapter(Profile::Claude, context);
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_FALSE(restored->installed);
    EXPECT_FALSE(fs::exists(home / kManifest));
    const std::string final_content = home.read(kConfig);
    EXPECT_NE(final_content.find("chat:yank"), std::string::npos);
    EXPECT_NE(final_content.find("chat:externalEditor"), std::string::npos);
    EXPECT_EQ(final_content.find("alt+shift"), std::string::npos);
    EXPECT_EQ(backups().size(), 3u) << "backups are never deleted";
}

TEST_F(AdaptersEndToEnd, SymbolicLinksAreRefused) {
    home.tool("bin/claude", "2.1.20");
    home.write("elsewhere.json", "{}");
    fs::create_directories(home / ".claude");
    fs::create_symlink(home / "elsewhere.json", home / kConfig);
    const std::string text = "tool config is a symbolic link. Kestrelon will not replace it: " +
                             (home / kConfig).string();
    ToolAdapterStatus linked = status();
    EXPECT_EQ(linked.conflicts, std::vector<std::string>{text});
    EXPECT_EQ(linked.message, text);
    EXPECT_THAT(install_adapter(Profile::Claude, context), ErrorIs(text));
    EXPECT_EQ(home.read("elsewhere.json"), "{}");

    fs::remove(home / kConfig);
    fs::create_directories(home / ".kestrelon/adapters");
    fs::create_symlink(home / "elsewhere.json", home / kManifest);
    EXPECT_THAT(restore_adapter(Profile::Claude, context),
                ErrorIs("adapter manifest is a symbolic link. Kestrelon will not replace it: " +
                        (home / kManifest).string()));
    EXPECT_FALSE(status().installed);
}

TEST_F(AdaptersEndToEnd, FourRecordsWithoutAnyTool) {
    context.environment.path = (home / "empty").string();
    for (Profile profile : kAllProfiles) {
        Json record = to_json(tool_adapter_status(profile, home.path(), context));
        EXPECT_EQ(record["profile"], to_string(profile));
        EXPECT_EQ(record.size(), 15u);
    }
}

} // namespace
} // namespace kestrelon
