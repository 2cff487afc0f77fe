#include "app/backend/backend.h"

#include "tests/app/backend/temporary_environment.h"
#include "tests/support/recording_log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace kestrelon {
namespace {

using Kind = CommandOutcome::Kind;

void write_file(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << content;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

class BackendTest : public ::testing::Test {
protected:
    // Dictation is checked only when asked, so that its log line does not
    // mix with the ones these tests look for.
    std::unique_ptr<Backend> create(bool check_dictation_at_start = false) {
        BackendOptions options;
        options.check_dictation_at_start = check_dictation_at_start;
        auto backend = Backend::create(log, std::move(options));
        EXPECT_TRUE(backend) << backend.error();
        return backend ? std::move(*backend) : nullptr;
    }
    std::string engine_variant(Backend& backend) {
        return backend.dispatch("get_engine_state", Json::object())
            .value["terminalVariant"]
            .get<std::string>();
    }

    testing::TemporaryEnvironment environment;
    test_support::RecordingLogSink log;
};

TEST_F(BackendTest, StartRestoresTheStoredTerminalVariant) {
    struct Case {
        const char* desc;
        std::optional<std::string> file; // nullopt: no settings file yet
        const char* want;
        bool moved_aside = false; // unreadable: moved aside with one error line
    };
    const Case cases[] = {
        {"no file", std::nullopt, "unknown"},
        {"zsh", R"({"terminalVariant": "zsh"})", "zsh"},
        {"powershell among other keys",
         R"({"telemetryEnabled": true, "terminalVariant": "powershell"})", "powershell"},
        {"unknown", R"({"terminalVariant": "unknown"})", "unknown"},
        {"a number", R"({"terminalVariant": 2})", "unknown"},
        {"capitalised", R"({"terminalVariant": "Bash"})", "unknown"},
        {"unrecognised shell", R"({"terminalVariant": "fish"})", "unknown"},
        {"invalid JSON", R"({"terminalVariant": "zsh")", "unknown", true},
        {"not an object", R"(["zsh"])", "unknown", true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(environment.data_directory());
        log.error_lines.clear();
        if (c.file)
            write_file(environment.settings_file(), *c.file);
        auto backend = create();
        ASSERT_TRUE(backend) << c.desc;
        EXPECT_EQ(engine_variant(*backend), c.want) << c.desc;
        if (!c.moved_aside) {
            EXPECT_TRUE(log.error_lines.empty()) << c.desc;
            continue;
        }
        ASSERT_EQ(log.error_lines.size(), 1u) << c.desc;
        EXPECT_NE(log.error_lines[0].find(".unreadable-"), std::string::npos) << c.desc;
        EXPECT_FALSE(std::filesystem::exists(environment.settings_file())) << c.desc;
    }
}

TEST_F(BackendTest, StartFailsWithoutADataDirectory) {
    environment.set("XDG_DATA_HOME", std::nullopt);
    environment.set("HOME", std::nullopt);
    auto backend = Backend::create(log);
    ASSERT_FALSE(backend);
    EXPECT_EQ(backend.error(), "Could not determine the application data directory: neither "
                               "XDG_DATA_HOME nor HOME is set to an absolute path");
}

TEST_F(BackendTest, DictationWithoutItsSidecarOrWithABadSettingSaysWhyOnce) {
    // The test binary has no kestrelon-stt beside it.
    const std::string missing = "the speech sidecar is missing: " + speech_sidecar_path().value();
    struct Case {
        const char* desc;
        std::string stored;
        std::string want_reason;
    };
    const Case cases[] = {
        {"no setting: the built-in engine", "{}", missing},
        {"an engine this build does not know", R"({"speechRecognition": {"engine": "whisper"}})",
         "Unknown speech recognition engine: whisper"},
    };
    for (const Case& c : cases) {
        write_file(environment.settings_file(), c.stored);
        log.info_lines.clear();
        auto backend = create(/*check_dictation_at_start=*/true);
        EXPECT_EQ(backend->dispatch("dictation_capability", Json::object()).value, false) << c.desc;
        CommandOutcome start = backend->dispatch("start_dictation", Json::object());
        EXPECT_EQ(start.kind, Kind::Failed) << c.desc;
        EXPECT_EQ(start.value, "Dictation is unavailable: " + c.want_reason) << c.desc;
        EXPECT_EQ(backend->dispatch("dictation_capability", Json::object()).value, false) << c.desc;
        EXPECT_EQ(log.info_lines,
                  (std::vector<std::string>{"🎤 Dictation unavailable: " + c.want_reason}))
            << c.desc;
    }
}

TEST_F(BackendTest, TerminalVariantReachesTheFileAndTheNextStart) {
    write_file(environment.settings_file(), R"({"aiSettings": {"provider": "gemini"}})");
    {
        auto backend = create();
        CommandOutcome outcome =
            backend->dispatch("set_terminal_variant", Json{{"variantId", "bash"}});
        ASSERT_EQ(outcome.kind, Kind::Ok) << outcome.value;
        EXPECT_EQ(Json::parse(read_file(environment.settings_file())),
                  (Json{{"aiSettings", {{"provider", "gemini"}}}, {"terminalVariant", "bash"}}));
        EXPECT_EQ(log.info_lines, (std::vector<std::string>{"🎮 Terminal variant set to: bash"}));
    }
    // Only the settings file and the save lock are left: the temporary file
    // was renamed over the settings file.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(environment.data_directory()))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{".kestrelon-settings.json.lock",
                                               "kestrelon-settings.json"}));

    auto restarted = create();
    EXPECT_EQ(engine_variant(*restarted), "bash");
}

TEST_F(BackendTest, TheLastProfileIsKeptAcrossARestart) {
    auto profile = [](Backend& backend) {
        return backend.dispatch("get_engine_state", Json::object()).value["activeProfile"];
    };
    {
        auto first = create();
        EXPECT_EQ(profile(*first), "claude") << "a first start keeps the initial profile";
        ASSERT_EQ(first->dispatch("set_active_profile", Json{{"profileId", "codex"}}).kind,
                  Kind::Ok);
    } // closing the backend writes what the automatic save had not
    EXPECT_EQ(Json::parse(read_file(environment.settings_file()))["activeProfile"], "codex");
    auto restarted = create();
    EXPECT_EQ(profile(*restarted), "codex");
}

TEST_F(BackendTest, SaveFailureLeavesTheEngineUnchanged) {
    auto backend = create();
    ASSERT_EQ(backend->dispatch("set_terminal_variant", Json{{"variantId", "zsh"}}).kind, Kind::Ok);
    // A file where the data directory should be: no save can succeed, even
    // for root, for whom a read-only directory is no obstacle.
    std::filesystem::remove_all(environment.data_directory());
    write_file(environment.data_directory(), "in the way");

    CommandOutcome outcome =
        backend->dispatch("set_terminal_variant", Json{{"variantId", "powershell"}});
    EXPECT_EQ(outcome.kind, Kind::Failed);
    const std::string text = outcome.value.get<std::string>();
    EXPECT_TRUE(text.starts_with("Could not persist Terminal shell selection: Could not ")) << text;
    EXPECT_NE(text.find(environment.data_directory().string()), std::string::npos) << text;
    EXPECT_EQ(engine_variant(*backend), "zsh");
    EXPECT_EQ(backend->settings()->get("terminalVariant"), Json("powershell"));
}

TEST_F(BackendTest, PageAndBackendShareTheStore) {
    auto backend = create();
    auto page_store = backend->settings_registry().open(kSettingsFileName);
    ASSERT_TRUE(page_store) << page_store.error();
    EXPECT_EQ(*page_store, backend->settings());

    (*page_store)->set("telemetryEnabled", false);
    EXPECT_EQ(backend->settings()->get("telemetryEnabled"), Json(false));
    ASSERT_EQ(backend->dispatch("set_terminal_variant", Json{{"variantId", "zsh"}}).kind, Kind::Ok);
    EXPECT_EQ((*page_store)->get("terminalVariant"), Json("zsh"));
    EXPECT_EQ(Json::parse(read_file(environment.settings_file())),
              (Json{{"telemetryEnabled", false}, {"terminalVariant", "zsh"}}));
}

TEST_F(BackendTest, AdapterStatusesAlwaysFourAndSyncTheEngine) {
    auto backend = create();
    CommandOutcome outcome = backend->dispatch("get_tool_adapter_statuses", Json::object());
    ASSERT_EQ(outcome.kind, Kind::Ok) << outcome.value;
    ASSERT_EQ(outcome.value.size(), 4u);
    const char* profiles[] = {"claude", "gemini", "codex", "terminal"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(outcome.value[i]["profile"], profiles[i]);
        EXPECT_EQ(outcome.value[i]["mode"], "native");
    }
    for (Profile profile : kAllProfiles)
        EXPECT_FALSE(backend->engine()->snapshot_settings().is_optimized(profile));

    // No tool on PATH: the install is refused and the engine stays native.
    CommandOutcome install =
        backend->dispatch("install_tool_adapter", Json{{"profileId", "claude"}});
    EXPECT_EQ(install.kind, Kind::Failed);
    EXPECT_EQ(backend->dispatch("get_engine_state", Json::object()).value["activeAdapterMode"],
              "native");
}

TEST_F(BackendTest, AdapterStatusesWithoutAHome) {
    environment.set("HOME", std::nullopt);
    environment.set("USERPROFILE", std::nullopt);
    auto backend = create();
    CommandOutcome outcome = backend->dispatch("get_tool_adapter_statuses", Json::object());
    EXPECT_EQ(outcome.kind, Kind::Failed);
    EXPECT_EQ(outcome.value, "Could not locate the user home directory");
}

TEST_F(BackendTest, DirectInputWithoutADisplayFailsCleanly) {
    environment.set("DISPLAY", std::nullopt);
    auto backend = create();
    CommandOutcome outcome =
        backend->dispatch("synthesize_key", Json{{"key", "a"}, {"modifiers", Json::array()}});
    EXPECT_EQ(outcome.kind, Kind::Failed);
    EXPECT_TRUE(outcome.value.get<std::string>().starts_with("Failed to synthesize key: "))
        << outcome.value;
    EXPECT_EQ(backend->dispatch("get_window_context", Json::object()).value,
              to_json(WindowContext{}));
}

} // namespace
} // namespace kestrelon
