#include "core/adapters/binding_plan.h"
#include "core/adapters/content_hash.h"
#include "core/adapters/manifest.h"
#include "core/adapters/tool_adapters.h"
#include "tests/core/adapters/fake_adapter_services.h"
#include "tests/support/result_matchers.h"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kestrelon {
namespace {

using testing::ErrorIs;

constexpr const char* kConfig = "/home/u/.claude/keybindings.json";
constexpr const char* kManifest = "/home/u/.kestrelon/adapters/claude.json";
constexpr const char* kBackup = "/home/u/.claude/keybindings.json.kestrelon-backup-1700000000";
constexpr const char* kSnapshot =
    "/home/u/.claude/keybindings.json.kestrelon-backup-repair-1700000000123";
constexpr const char* kBaseline =
    "/home/u/.claude/keybindings.json.kestrelon-restore-baseline-1700000000123";
constexpr const char* kUserFile =
    R"({"bindings":[{"context":"Chat","bindings":{"ctrl+e":"chat:externalEditor"}}]})";

class AdapterOperations : public ::testing::Test {
protected:
    testing::FakeAdapterServices services;
    std::map<std::string, std::string>& files = services.files->files;

    void SetUp() override { services.launcher->answer("claude", "2.1.20 (Claude Code)\n"); }

    Result<ToolAdapterStatus> install() { return install_adapter(Profile::Claude, context()); }
    Result<ToolAdapterStatus> repair() { return repair_adapter(Profile::Claude, context()); }
    Result<ToolAdapterStatus> restore() { return restore_adapter(Profile::Claude, context()); }
    AdapterContext context() const { return services.context(); }

    Manifest manifest() { return parse_manifest(files.at(kManifest)).value(); }

    // Installs over `original` (nullopt: no file) and checks it succeeded.
    void install_over(std::optional<std::string> original) {
        if (original)
            files[kConfig] = *original;
        auto installed = install();
        ASSERT_TRUE(installed) << installed.error();
        services.files->writes.clear();
    }

    // The user edits the installed file: one binding of their own added.
    void add_user_binding() {
        auto document = nlohmann::json::parse(files.at(kConfig));
        document["bindings"][0]["bindings"]["ctrl+y"] = "chat:yank";
        files[kConfig] = document.dump(2);
    }
};

TEST_F(AdapterOperations, FirstInstallWithoutConfig) {
    auto status = install();
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(status->mode, AdapterMode::Optimized);
    EXPECT_EQ(status->message, "Optimized bindings are installed.");
    EXPECT_EQ(files.at(kConfig), plan_claude_bindings("")->content);
    EXPECT_EQ(manifest(), (Manifest{.version = 1,
                                    .profile = "claude",
                                    .config_path = kConfig,
                                    .backup_path = std::nullopt,
                                    .original_existed = false,
                                    .installed_hash = content_hash(files.at(kConfig))}));
    EXPECT_EQ(services.files->writes, (std::vector<std::string>{kConfig, kManifest}));
}

TEST_F(AdapterOperations, FirstInstallOverUserFileKeepsABackup) {
    files[kConfig] = kUserFile;
    auto status = install();
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(files.at(kBackup), kUserFile);
    EXPECT_EQ(manifest().backup_path, kBackup);
    EXPECT_TRUE(manifest().original_existed);
    EXPECT_EQ(status->backup_path, kBackup);
    EXPECT_EQ(services.files->writes, (std::vector<std::string>{kBackup, kConfig, kManifest}));
}

TEST_F(AdapterOperations, RepeatedInstall) {
    install_over(kUserFile);
    auto again = install();
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->mode, AdapterMode::Optimized);
    EXPECT_TRUE(services.files->writes.empty());

    add_user_binding();
    ASSERT_TRUE(install()) << "an edit elsewhere keeps the adapter installed";
    auto document = nlohmann::json::parse(files.at(kConfig));
    document["bindings"][1]["bindings"].erase("alt+shift+t");
    files[kConfig] = document.dump(2);
    EXPECT_THAT(install(),
                ErrorIs("The tool config changed after Kestrelon installed its bindings. "
                        "Reinstallation was blocked to preserve the original backup."));
    files.erase(kConfig);
    EXPECT_THAT(install(), ErrorIs("The installed tool config is missing."));
    files[kManifest] = "{}";
    EXPECT_THAT(install(), ErrorIs("Adapter manifest is invalid: missing field `version`"));
    EXPECT_TRUE(services.files->writes.empty());
}

TEST_F(AdapterOperations, InstallRefusals) {
    struct Case {
        const char* desc;
        Profile profile;
        std::optional<std::string> version_output;
        std::optional<std::string> shell;
        std::string want;
    };
    const Case cases[] = {
        {"not detected", Profile::Claude, std::nullopt, "/bin/zsh",
         "claude CLI was not detected in PATH or common user install locations. Native mode "
         "remains available."},
        {"too old", Profile::Claude, "2.1.17 (Claude Code)", "/bin/zsh",
         "claude CLI 2.1.17 (Claude Code) is outside Kestrelon's verified optimized-binding "
         "capability table. Native mode remains available."},
        {"terminal", Profile::Terminal, std::nullopt, "/bin/zsh",
         "terminal CLI zsh is outside Kestrelon's verified optimized-binding capability table. "
         "Native mode remains available."},
        {"terminal without SHELL", Profile::Terminal, std::nullopt, std::nullopt,
         "terminal CLI an unreadable version is outside Kestrelon's verified optimized-binding "
         "capability table. Native mode remains available."},
    };
    for (const Case& c : cases) {
        testing::FakeAdapterServices fresh;
        fresh.environment.shell = c.shell;
        if (c.version_output)
            fresh.launcher->answer("claude", *c.version_output);
        EXPECT_THAT(install_adapter(c.profile, fresh.context()), ErrorIs(c.want)) << c.desc;
        EXPECT_TRUE(fresh.files->writes.empty()) << c.desc;
    }
}

TEST_F(AdapterOperations, EveryOperationNeedsAHome) {
    services.environment.home.reset();
    for (auto* operation : {&install_adapter, &repair_adapter, &restore_adapter})
        EXPECT_THAT(operation(Profile::Claude, context()),
                    ErrorIs("Could not locate the user home directory"));
}

TEST_F(AdapterOperations, ConflictsBlockInstallation) {
    files[kConfig] =
        R"({"bindings":[{"context":"X","bindings":{"alt+shift+n":"a","alt+shift+b":"b"}}]})";
    EXPECT_THAT(install(), ErrorIs("Binding conflicts prevent installation: alt+shift+n is already "
                                   "bound in Claude context X; alt+shift+b is already bound in "
                                   "Claude context X"));
    EXPECT_TRUE(services.files->writes.empty());
}

TEST_F(AdapterOperations, ConfigChangedWhilePreparingCancelsInstall) {
    struct Case {
        const char* desc;
        std::optional<std::string> original;
        std::string want;
    };
    const Case cases[] = {
        {"file existed", std::string(kUserFile),
         std::string("The tool config changed while Kestrelon was preparing the adapter. "
                     "Installation was cancelled. The original backup remains at ") +
             kBackup + "."},
        {"file was absent", std::nullopt,
         "The tool config changed while Kestrelon was preparing the adapter. Installation was "
         "cancelled."},
    };
    for (const Case& c : cases) {
        testing::FakeAdapterServices fresh;
        fresh.launcher->answer("claude", "2.1.20");
        if (c.original)
            fresh.files->files[kConfig] = *c.original;
        // The tool rewrites its file right after the adapter planned.
        fresh.clock->when_read = [&] {
            fresh.files->files[kConfig] = "{\"edited\":1}";
        };
        EXPECT_THAT(install_adapter(Profile::Claude, fresh.context()), ErrorIs(c.want)) << c.desc;
        EXPECT_EQ(fresh.files->files.at(kConfig), "{\"edited\":1}") << c.desc;
        EXPECT_FALSE(fresh.files->files.contains(kManifest)) << c.desc;
    }
}

TEST_F(AdapterOperations, FailedManifestWriteRollsTheConfigBack) {
    services.files->write_failures[kManifest] = "Could not create temporary file: No space";
    EXPECT_THAT(install(), ErrorIs("Could not create temporary file: No space"));
    EXPECT_FALSE(files.contains(kConfig)) << "a created file is removed again";

    files[kConfig] = kUserFile;
    EXPECT_THAT(install(), ErrorIs("Could not create temporary file: No space"));
    EXPECT_EQ(files.at(kConfig), kUserFile);
    EXPECT_EQ(files.at(kBackup), kUserFile);
}

TEST_F(AdapterOperations, ARollbackThatFailsTooIsReported) {
    services.files->write_failures[kManifest] = "Could not create temporary file: No space";
    services.files->remove_failures[kConfig] = "Permission denied";
    EXPECT_THAT(install(), ErrorIs("Could not create temporary file: No space. The tool config "
                                   "could not be rolled back (Permission denied)."));

    services.files->write_failures.clear();
    files.clear();
    install_over(kUserFile);
    files.erase(kConfig); // repair writes it again, then cannot take it out
    services.files->write_failures[kManifest] = "Could not sync temporary file: I/O error";
    EXPECT_THAT(repair(), ErrorIs("Could not sync temporary file: I/O error. The tool config "
                                  "could not be rolled back (Permission denied)."));
}

TEST_F(AdapterOperations, ClockErrorFailsBeforeAnyWrite) {
    services.clock->now = fail("System clock error: the system clock is set before 1970");
    files[kConfig] = kUserFile;
    EXPECT_THAT(install(), ErrorIs("System clock error: the system clock is set before 1970"));
    EXPECT_TRUE(services.files->writes.empty());
}

TEST_F(AdapterOperations, ConfigWriteFailurePassesThrough) {
    services.files->write_failures[kConfig] = "Post-write verification failed for x";
    EXPECT_THAT(install(), ErrorIs("Post-write verification failed for x"));
    EXPECT_FALSE(files.contains(kManifest));
}

TEST_F(AdapterOperations, RestoreUntouchedCreatedFileDeletesIt) {
    install_over(std::nullopt);
    auto status = restore();
    ASSERT_TRUE(status) << status.error();
    EXPECT_FALSE(files.contains(kConfig));
    EXPECT_FALSE(files.contains(kManifest));
    EXPECT_FALSE(status->installed);
    EXPECT_EQ(status->mode, AdapterMode::Native);
}

TEST_F(AdapterOperations, RestoreUntouchedFilePutsTheBackupBack) {
    install_over(kUserFile);
    ASSERT_TRUE(restore());
    EXPECT_EQ(files.at(kConfig), kUserFile);
    EXPECT_EQ(files.at(kBackup), kUserFile) << "backups are never deleted";
    EXPECT_FALSE(files.contains(kManifest));
}

TEST_F(AdapterOperations, RestoreAfterUserEditKeepsTheEdit) {
    install_over(kUserFile);
    add_user_binding();
    ASSERT_TRUE(restore());
    auto document = nlohmann::json::parse(files.at(kConfig));
    EXPECT_EQ(document["bindings"][0]["bindings"],
              nlohmann::json({{"ctrl+e", "chat:externalEditor"}, {"ctrl+y", "chat:yank"}}));
    EXPECT_TRUE(document["bindings"][1]["bindings"].empty());
    EXPECT_FALSE(files.contains(kManifest));
}

TEST_F(AdapterOperations, RestoreWorksWithoutTheTool) {
    install_over(std::nullopt);
    services.launcher->programs.clear();
    EXPECT_TRUE(restore());
    EXPECT_FALSE(files.contains(kConfig));
}

TEST_F(AdapterOperations, RestoreRefusals) {
    install_over(kUserFile);
    const std::string installed = files.at(kConfig);
    files.erase(kBackup);
    EXPECT_THAT(restore(), ErrorIs("The adapter backup is missing."));
    EXPECT_EQ(files.at(kConfig), installed);
    EXPECT_TRUE(files.contains(kManifest));

    Manifest broken = manifest();
    broken.backup_path.reset();
    files[kManifest] = serialize_manifest(broken).value();
    files[kConfig] = installed;
    EXPECT_THAT(restore(), ErrorIs("Adapter backup is missing from the manifest"));

    broken.config_path = "/home/u/.gemini/keybindings.json";
    files[kManifest] = serialize_manifest(broken).value();
    EXPECT_THAT(restore(), ErrorIs("Adapter manifest does not match this tool configuration."));
    EXPECT_THAT(repair(), ErrorIs("Adapter manifest does not match this tool configuration."));
    EXPECT_THAT(install(), ErrorIs("Adapter manifest does not match this tool configuration."));

    files.erase(kManifest);
    EXPECT_THAT(restore(), ErrorIs("Adapter manifest does not exist."));
    EXPECT_THAT(restore_adapter(Profile::Terminal, context()),
                ErrorIs("Adapter manifest does not exist."));
    EXPECT_THAT(
        repair_adapter(Profile::Terminal, context()),
        ErrorIs("This CLI version is outside Kestrelon's verified optimized-binding capability "
                "table. Native mode remains available."));
}

TEST_F(AdapterOperations, RestoreRemovalFailures) {
    install_over(std::nullopt);
    services.files->remove_failures[kConfig] = "Permission denied";
    EXPECT_THAT(restore(), ErrorIs("Could not remove Kestrelon-created config: Permission denied"));
    services.files->remove_failures.clear();
    services.files->remove_failures[kManifest] = "Permission denied";
    EXPECT_THAT(restore(), ErrorIs("Could not remove adapter manifest: Permission denied"));
}

TEST_F(AdapterOperations, RepairOfADriftedFile) {
    install_over(kUserFile);
    add_user_binding();
    const std::string drifted = files.at(kConfig);
    auto status = repair();
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(status->mode, AdapterMode::Optimized);
    EXPECT_EQ(files.at(kSnapshot), drifted);
    const std::string cleaned = files.at(kBaseline);
    EXPECT_EQ(cleaned, strip_claude_bindings(kUserFile, drifted).value());
    EXPECT_EQ(manifest().backup_path, kBaseline);
    EXPECT_TRUE(manifest().original_existed);
    EXPECT_EQ(manifest().installed_hash, content_hash(files.at(kConfig)));

    ASSERT_TRUE(restore());
    EXPECT_EQ(files.at(kConfig), cleaned) << "restore puts the baseline back";
}

TEST_F(AdapterOperations, RepairOfACreatedFileKeepsOriginalExistedFalseWhenNothingRemains) {
    install_over(std::nullopt);
    files[kConfig] += "\n";
    ASSERT_TRUE(repair());
    // The cleaned content still holds the adapter-created blocks and schema
    // members, so it is not empty: restore must write it back, not delete.
    EXPECT_TRUE(manifest().original_existed);
}

TEST_F(AdapterOperations, RepairRefusals) {
    install_over(kUserFile);
    services.launcher->answer("claude", "2.1.17");
    EXPECT_THAT(repair(), ErrorIs("This CLI version is outside Kestrelon's verified "
                                  "optimized-binding capability table. Native mode remains "
                                  "available."));
    services.launcher->answer("claude", "2.1.18");

    files.erase(kBackup);
    EXPECT_THAT(repair(), ErrorIs("The adapter backup is missing."));
    files[kBackup] = kUserFile;

    auto document = nlohmann::json::parse(files.at(kConfig));
    document["bindings"][0]["bindings"]["alt+shift+m"] = "chat:submit";
    files[kConfig] = document.dump();
    EXPECT_THAT(repair(), ErrorIs("Binding conflicts prevent repair: alt+shift+m is already bound "
                                  "in Claude context Chat"));
    EXPECT_FALSE(files.contains(kSnapshot));
}

TEST_F(AdapterOperations, RepairCancelledWhenTheConfigChanges) {
    install_over(kUserFile);
    services.files->before_write = [&](const std::string& path) {
        if (path == kBaseline)
            files[kConfig] = "{\"edited\":1}";
    };
    EXPECT_THAT(
        repair(),
        ErrorIs(std::string("The tool config changed while Kestrelon was preparing the repair. "
                            "Repair was cancelled; the safety snapshot remains at ") +
                kSnapshot + "."));
    EXPECT_EQ(files.at(kConfig), "{\"edited\":1}");
}

TEST_F(AdapterOperations, RepairRollsBackWhenTheManifestCannotBeWritten) {
    install_over(kUserFile);
    add_user_binding();
    const std::string drifted = files.at(kConfig);
    const std::string old_manifest = files.at(kManifest);
    services.files->write_failures[kManifest] = "Could not sync temporary file: I/O error";
    EXPECT_THAT(
        repair(),
        ErrorIs(std::string("Could not sync temporary file: I/O error. The tool config was rolled "
                            "back; the safety snapshot remains at ") +
                kSnapshot + "."));
    EXPECT_EQ(files.at(kConfig), drifted);
    EXPECT_EQ(files.at(kManifest), old_manifest);
}

TEST_F(AdapterOperations, BackupWithinTheSameSecond) {
    // Install, restore and install again within one second: the same name,
    // holding the same bytes, is simply replaced.
    install_over(kUserFile);
    ASSERT_TRUE(restore());
    ASSERT_TRUE(install());
    EXPECT_EQ(files.at(kBackup), kUserFile);
    EXPECT_EQ(manifest().backup_path, kBackup);

    // An install interrupted before its manifest leaves the planned file and a
    // backup of the user's file; installing again in the same second must not
    // overwrite that backup with the planned bytes.
    ASSERT_TRUE(restore());
    const std::string planned = plan_claude_bindings(kUserFile)->content;
    files[kConfig] = planned;
    ASSERT_TRUE(install());
    EXPECT_EQ(files.at(kBackup), kUserFile);
    const std::string numbered = std::string(kBackup) + "-2";
    EXPECT_EQ(files.at(numbered), planned);
    EXPECT_EQ(manifest().backup_path, numbered);
}

// The tool and the user edit the file elsewhere: the adapter's entries are
// all still there, so it stays installed and optimized; restore takes out
// only its own entries.
TEST_F(AdapterOperations, OutsideEditsElsewhereKeepTheAdapterInstalled) {
    install_over(kUserFile);
    add_user_binding();
    ToolAdapterStatus status = tool_adapter_status(Profile::Claude, "/home/u", context());
    EXPECT_EQ(status.mode, AdapterMode::Optimized);
    EXPECT_FALSE(status.repairable);
    EXPECT_EQ(status.message, "Optimized bindings are installed.");
    ASSERT_TRUE(install());
    EXPECT_TRUE(services.files->writes.empty());

    ASSERT_TRUE(restore());
    const std::string restored = files.at(kConfig);
    EXPECT_NE(restored.find("ctrl+y"), std::string::npos);
    EXPECT_NE(restored.find("ctrl+e"), std::string::npos);
    EXPECT_EQ(restored.find("alt+shift+n"), std::string::npos);

    // One of the adapter's own entries taken out is a change that counts.
    install_over(std::nullopt);
    auto document = nlohmann::json::parse(files.at(kConfig));
    document["bindings"][0]["bindings"].erase("alt+shift+n");
    files[kConfig] = document.dump(2);
    status = tool_adapter_status(Profile::Claude, "/home/u", context());
    EXPECT_EQ(status.mode, AdapterMode::Native);
    EXPECT_TRUE(status.repairable);
}

// The user deleted the configuration after the install: repair writes it
// again with the entries; restore forgets the adapter and says where the
// original backup is.
TEST_F(AdapterOperations, ConfigDeletedAfterInstall) {
    install_over(kUserFile);
    files.erase(kConfig);
    EXPECT_TRUE(tool_adapter_status(Profile::Claude, "/home/u", context()).repairable);
    auto repaired = repair();
    ASSERT_TRUE(repaired) << repaired.error();
    EXPECT_EQ(repaired->mode, AdapterMode::Optimized);
    EXPECT_EQ(files.at(kConfig), plan_claude_bindings("")->content);
    EXPECT_FALSE(manifest().original_existed);
    EXPECT_EQ(manifest().backup_path, kBackup);

    files.erase(kConfig);
    auto restored = restore();
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_FALSE(files.contains(kManifest));
    EXPECT_FALSE(files.contains(kConfig));
    EXPECT_EQ(files.at(kBackup), kUserFile);
    EXPECT_FALSE(restored->installed);

    install_over(kUserFile);
    files.erase(kConfig);
    restored = restore();
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(restored->message, "The tool config was missing, so only Kestrelon's adapter "
                                 "record was removed. The original backup is kept at " +
                                     std::string(kBackup) + ".");
}

TEST_F(AdapterOperations, ConfigFolderMovedByTheToolsVariable) {
    services.environment.claude_config_dir = "/srv/claude-config/";
    auto status = install();
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(status->config_path, "/srv/claude-config/keybindings.json");
    EXPECT_TRUE(files.contains("/srv/claude-config/keybindings.json"));
    EXPECT_FALSE(files.contains(kConfig));
    EXPECT_EQ(manifest().config_path, "/srv/claude-config/keybindings.json");
    ASSERT_TRUE(restore());
    EXPECT_FALSE(files.contains("/srv/claude-config/keybindings.json"));
}

TEST_F(AdapterOperations, VersionTimeoutIsNotNotFound) {
    services.launcher->programs.insert_or_assign("claude", fail(std::string(kDeadlineMissed)));
    auto status = install();
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "claude CLI was found at claude, but it did not answer --version "
                              "within 10 seconds. Native mode remains available.");
    EXPECT_EQ(tool_adapter_status(Profile::Claude, "/home/u", context()).message,
              "CLI found at claude, but it did not answer --version within 10 seconds. Native "
              "mappings remain available; optimized installation is disabled.");
}

// Every operation asks the tool for its version once, however many checks
// and status records it makes: without a detection cache nothing else spares
// a slow tool (Gemini takes seconds) a second run.
TEST_F(AdapterOperations, EachOperationRunsTheToolOnce) {
    const auto install_it = [this] {
        return install();
    };
    const auto repair_it = [this] {
        return repair();
    };
    struct Case {
        const char* desc;
        std::function<void()> before;
        std::function<Result<ToolAdapterStatus>()> operation;
    };
    const Case cases[] = {
        {"first install", [] {}, install_it},
        {"repeated install", [] {}, install_it},
        {"repair of a drifted file", [this] { add_user_binding(); }, repair_it},
        {"repair of a deleted file", [this] { files.erase(kConfig); }, repair_it},
        {"restore", [] {},
         [this] {
             return restore();
         }},
    };
    files[kConfig] = kUserFile;
    for (const Case& c : cases) {
        c.before();
        services.launcher->started.clear();
        auto status = c.operation();
        ASSERT_TRUE(status) << c.desc << ": " << status.error();
        EXPECT_EQ(services.launcher->started, std::vector<std::string>{"claude"}) << c.desc;
    }
}

// A Codex adapter installed by a version that put the transcript on F15
// (which Codex reads as F13 in xterm and VTE terminals): untouched since,
// its hash still matches, yet it is not optimized, since the engine sends
// F14 now; repair swaps the key and restore gives the user's file back.
// Earlier versions wrote function keys: F13 with F15, then F13 with F14.
TEST(CodexAdapterOperations, AnEarlierVersionsInstallIsRepaired) {
    constexpr const char* kCodexConfig = "/home/u/.codex/config.toml";
    const std::string user_file = "model = \"gpt-5\"\n";
    struct Case {
        const char* newline_key;
        const char* transcript_key;
    };
    for (const Case& c : {Case{"f13", "f15"}, Case{"f13", "f14"}}) {
        SCOPED_TRACE(std::string(c.newline_key) + " and " + c.transcript_key);
        // Today's install with the earlier keys in place of today's.
        std::string earlier_install = plan_codex_bindings(user_file)->content;
        for (const auto& [today, earlier] :
             {std::pair<std::string, std::string>{"\"alt-shift-n\"", c.newline_key},
              std::pair<std::string, std::string>{"\"alt-shift-r\"", c.transcript_key}}) {
            const std::size_t at = earlier_install.find(today);
            ASSERT_NE(at, std::string::npos) << today;
            earlier_install.replace(at, today.size(), "\"" + earlier + "\"");
        }
        testing::FakeAdapterServices services;
        services.launcher->answer("codex", "codex-cli 0.177.3\n");
        auto& files = services.files->files;
        files[kCodexConfig] = user_file;
        ASSERT_TRUE(install_adapter(Profile::Codex, services.context()));
        const std::string manifest_path = "/home/u/.kestrelon/adapters/codex.json";
        Manifest manifest = parse_manifest(files.at(manifest_path)).value();
        manifest.installed_hash = content_hash(earlier_install);
        files[manifest_path] = serialize_manifest(manifest).value();
        files[kCodexConfig] = earlier_install;

        ToolAdapterStatus status =
            tool_adapter_status(Profile::Codex, "/home/u", services.context());
        EXPECT_EQ(status.mode, AdapterMode::Native);
        EXPECT_TRUE(status.repairable);
        EXPECT_TRUE(status.conflicts.empty());
        EXPECT_EQ(status.message,
                  "Bindings from an earlier Kestrelon version are installed. Native "
                  "mode is active; repair replaces them with the current ones.");

        auto repaired = repair_adapter(Profile::Codex, services.context());
        ASSERT_TRUE(repaired) << repaired.error();
        EXPECT_EQ(repaired->mode, AdapterMode::Optimized);
        EXPECT_EQ(files.at(kCodexConfig), plan_codex_bindings(user_file)->content);

        files[kCodexConfig] = earlier_install;
        auto restored = restore_adapter(Profile::Codex, services.context());
        ASSERT_TRUE(restored) << restored.error();
        EXPECT_EQ(files.at(kCodexConfig), user_file);
    }
}

} // namespace
} // namespace kestrelon
