#include "core/commands/command_dispatcher.h"

#include "tests/core/commands/command_fixture.h"
#include "tests/core/dictation/scripted_sidecar.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

using Kind = CommandOutcome::Kind;

class CommandDispatcherTest : public testing::CommandFixture {};

TEST_F(CommandDispatcherTest, SeventeenCommandsInDeclarationOrder) {
    const std::vector<std::string_view> want{
        "get_controller_state",
        "get_engine_state",
        "set_active_profile",
        "set_terminal_variant",
        "set_engine_enabled",
        "get_tool_adapter_statuses",
        "install_tool_adapter",
        "repair_tool_adapter",
        "restore_tool_adapter",
        "synthesize_key",
        "synthesize_mouse_move",
        "synthesize_mouse_click",
        "type_text",
        "start_dictation",
        "get_window_context",
        "stop_dictation",
        "dictation_capability",
    };
    auto names = CommandDispatcher::command_names();
    EXPECT_EQ(std::vector<std::string_view>(names.begin(), names.end()), want);
}

TEST_F(CommandDispatcherTest, ShellErrorsRunNothing) {
    struct Case {
        const char* desc;
        std::string name;
        Json arguments;
        std::string want;
    };
    const Case cases[] = {
        {"unknown command", "get_state", Json::object(), "command get_state not found"},
        {"letter case counts", "Get_Engine_State", Json::object(),
         "command Get_Engine_State not found"},
        {"trailing space", "dictation_capability ", Json::object(),
         "command dictation_capability  not found"},
        {"invalid UTF-8 name is made printable", "get\xff", Json::object(),
         "command get\xEF\xBF\xBD not found"},
        {"arguments null", "get_engine_state", nullptr,
         "invalid args for command `get_engine_state`: the arguments must be a JSON object"},
        {"arguments an array", "set_active_profile", Json::array({"gemini"}),
         "invalid args for command `set_active_profile`: the arguments must be a JSON object"},
        {"missing profileId", "set_active_profile", Json{{"profile", "gemini"}},
         "invalid args `profileId` for command `set_active_profile`: missing required key "
         "profileId"},
        {"profileId a number", "set_active_profile", Json{{"profileId", 1}},
         "invalid args `profileId` for command `set_active_profile`: expected a string"},
        {"variantId null", "set_terminal_variant", Json{{"variantId", nullptr}},
         "invalid args `variantId` for command `set_terminal_variant`: expected a string"},
        {"enabled as text", "set_engine_enabled", Json{{"enabled", "true"}},
         "invalid args `enabled` for command `set_engine_enabled`: expected a boolean"},
        {"enabled as number", "set_engine_enabled", Json{{"enabled", 1}},
         "invalid args `enabled` for command `set_engine_enabled`: expected a boolean"},
        {"install without id", "install_tool_adapter", Json::object(),
         "invalid args `profileId` for command `install_tool_adapter`: missing required key "
         "profileId"},
        {"modifiers missing", "synthesize_key", Json{{"key", "a"}},
         "invalid args `modifiers` for command `synthesize_key`: missing required key "
         "modifiers"},
        {"modifiers a string", "synthesize_key", Json{{"key", "a"}, {"modifiers", "shift"}},
         "invalid args `modifiers` for command `synthesize_key`: expected an array of strings"},
        {"modifier not a string", "synthesize_key",
         Json{{"key", "a"}, {"modifiers", Json::array({"shift", 1})}},
         "invalid args `modifiers` for command `synthesize_key`: expected an array of strings"},
        {"key missing, checked first", "synthesize_key", Json{{"modifiers", Json::array()}},
         "invalid args `key` for command `synthesize_key`: missing required key key"},
        {"dx fractional", "synthesize_mouse_move", Json{{"dx", 1.5}, {"dy", 0}},
         "invalid args `dx` for command `synthesize_mouse_move`: expected a signed 32-bit "
         "integer"},
        {"dy above 32 bits", "synthesize_mouse_move", Json{{"dx", 0}, {"dy", 2147483648LL}},
         "invalid args `dy` for command `synthesize_mouse_move`: expected a signed 32-bit "
         "integer"},
        {"dx below 32 bits", "synthesize_mouse_move", Json{{"dx", -2147483649LL}, {"dy", 0}},
         "invalid args `dx` for command `synthesize_mouse_move`: expected a signed 32-bit "
         "integer"},
        {"button missing", "synthesize_mouse_click", Json::object(),
         "invalid args `button` for command `synthesize_mouse_click`: missing required key "
         "button"},
        {"text an array", "type_text", Json{{"text", Json::array({"a"})}},
         "invalid args `text` for command `type_text`: expected a string"},
    };
    for (const Case& c : cases) {
        const Observed before = observe();
        CommandOutcome outcome = run(c.name, c.arguments);
        EXPECT_EQ(outcome.kind, Kind::ShellError) << c.desc;
        EXPECT_EQ(outcome.value, Json(c.want)) << c.desc;
        expect_unchanged(before, c.desc);
        EXPECT_EQ(input->creation_attempts, 0) << c.desc;
    }
}

TEST_F(CommandDispatcherTest, ExtremeIntegersAreAccepted) {
    CommandOutcome outcome =
        run("synthesize_mouse_move", Json{{"dx", -2147483648LL}, {"dy", 2147483647}});
    ASSERT_EQ(outcome.kind, Kind::Ok) << outcome.value;
    ASSERT_EQ(input->mouse_events().size(), 1u);
    EXPECT_EQ(input->mouse_events()[0].dx, -2147483647 - 1);
    EXPECT_EQ(input->mouse_events()[0].dy, 2147483647);
}

TEST_F(CommandDispatcherTest, EngineSetters) {
    struct Case {
        const char* desc;
        const char* name;
        Json arguments;
        Kind kind;
        Json want_value; // the whole engine state for Ok, the error text otherwise
        std::vector<std::string> want_log;
    };
    auto state = [](bool enabled, const char* profile, const char* variant) {
        return Json{{"enabled", enabled},
                    {"activeProfile", profile},
                    {"activeAdapterMode", "native"},
                    {"terminalVariant", variant},
                    {"availableProfiles", {"claude", "gemini", "codex", "terminal"}}};
    };
    const Case cases[] = {
        {"profile",
         "set_active_profile",
         Json{{"profileId", "gemini"}},
         Kind::Ok,
         state(true, "gemini", "unknown"),
         {"🎮 Active profile set to: gemini"}},
        {"capitalised profile",
         "set_active_profile",
         Json{{"profileId", "Codex"}},
         Kind::Failed,
         "Unknown profile id: Codex",
         {}},
        {"leading space",
         "set_active_profile",
         Json{{"profileId", " codex"}},
         Kind::Failed,
         "Unknown profile id:  codex",
         {}},
        {"disable",
         "set_engine_enabled",
         Json{{"enabled", false}},
         Kind::Ok,
         state(false, "gemini", "unknown"),
         {"🎮 Mapping engine enabled: false"}},
        {"enable",
         "set_engine_enabled",
         Json{{"enabled", true}},
         Kind::Ok,
         state(true, "gemini", "unknown"),
         {"🎮 Mapping engine enabled: true"}},
        {"terminal variant",
         "set_terminal_variant",
         Json{{"variantId", "bash"}},
         Kind::Ok,
         state(true, "gemini", "bash"),
         {"🎮 Terminal variant set to: bash"}},
        {"unknown variant",
         "set_terminal_variant",
         Json{{"variantId", "fish"}},
         Kind::Failed,
         "Unknown terminal variant: fish",
         {}},
        {"variant \"unknown\" is a choice",
         "set_terminal_variant",
         Json{{"variantId", "unknown"}},
         Kind::Ok,
         state(true, "gemini", "unknown"),
         {"🎮 Terminal variant set to: unknown"}},
    };
    for (const Case& c : cases) {
        const Observed before = observe();
        log.info_lines.clear();
        CommandOutcome outcome = run(c.name, c.arguments);
        EXPECT_EQ(outcome.kind, c.kind) << c.desc;
        EXPECT_EQ(outcome.value, c.want_value) << c.desc;
        EXPECT_EQ(log.info_lines, c.want_log) << c.desc;
        if (c.kind == Kind::Ok) {
            EXPECT_EQ(run("get_engine_state").value, c.want_value) << c.desc;
        } else {
            log.info_lines.resize(before.log_lines);
            expect_unchanged(before, c.desc);
        }
    }
}

TEST_F(CommandDispatcherTest, TerminalVariantIsPersistedWithTheOtherKeys) {
    io->files["/data/dev.kestrelon.app/kestrelon-settings.json"] =
        R"({"aiSettings": {"provider": "hosted"}, "telemetryEnabled": false})";
    ASSERT_EQ(run("set_terminal_variant", Json{{"variantId", "zsh"}}).kind, Kind::Ok);
    EXPECT_EQ(io->writes, 1) << "saved at once, not only by the automatic save";
    EXPECT_EQ(Json::parse(io->files.at("/data/dev.kestrelon.app/kestrelon-settings.json")),
              (Json{{"aiSettings", {{"provider", "hosted"}}},
                    {"telemetryEnabled", false},
                    {"terminalVariant", "zsh"}}));
}

TEST_F(CommandDispatcherTest, TheChosenProfileIsRememberedForTheNextStart) {
    ASSERT_EQ(run("set_active_profile", Json{{"profileId", "codex"}}).kind, Kind::Ok);
    EXPECT_EQ((*registry->open(kSettingsFileName))->get("activeProfile"), Json("codex"));
    registry =
        std::make_unique<SettingsRegistry>(fail("no data directory"), io, timers.factory(), log);
    EXPECT_EQ(run("set_active_profile", Json{{"profileId", "gemini"}}).kind, Kind::Ok)
        << "a store that cannot be opened never stops the switch";
    EXPECT_EQ(run("get_engine_state").value["activeProfile"], "gemini");
    EXPECT_EQ(log.error_lines.back(), "🎮 The profile will not be remembered: no data directory");
}

TEST_F(CommandDispatcherTest, FailedSaveLeavesTheEngineAlone) {
    ASSERT_EQ(run("set_terminal_variant", Json{{"variantId", "bash"}}).kind, Kind::Ok);
    io->write_error = "Could not create /data/dev.kestrelon.app: Read-only file system";
    CommandOutcome outcome = run("set_terminal_variant", Json{{"variantId", "powershell"}});
    EXPECT_EQ(outcome.kind, Kind::Failed);
    EXPECT_EQ(outcome.value, "Could not persist Terminal shell selection: Could not create "
                             "/data/dev.kestrelon.app: Read-only file system");
    EXPECT_EQ(run("get_engine_state").value["terminalVariant"], "bash");
    // The open store keeps the value in memory; the disk keeps the old one.
    EXPECT_EQ((*registry->open(kSettingsFileName))->get("terminalVariant"), Json("powershell"));
    EXPECT_EQ(Json::parse(io->files.at("/data/dev.kestrelon.app/kestrelon-settings.json")),
              (Json{{"terminalVariant", "bash"}}));
    EXPECT_EQ(log.info_lines.back(), "🎮 Terminal variant set to: bash");
}

TEST_F(CommandDispatcherTest, SettingsThatCannotBeOpened) {
    registry =
        std::make_unique<SettingsRegistry>(fail("no data directory"), io, timers.factory(), log);
    CommandOutcome outcome = run("set_terminal_variant", Json{{"variantId", "zsh"}});
    EXPECT_EQ(outcome.kind, Kind::Failed);
    EXPECT_EQ(outcome.value, "Could not open Kestrelon settings: no data directory");
    EXPECT_EQ(run("get_engine_state").value["terminalVariant"], "unknown");
}

TEST_F(CommandDispatcherTest, ControllerStateIsThePublishedRecord) {
    ControllerState published;
    published.connected = true;
    published.name = "Virtual pad";
    engine->publish_controller_state(published);
    CommandOutcome outcome = run("get_controller_state");
    EXPECT_EQ(outcome.kind, Kind::Ok);
    EXPECT_EQ(outcome.value, to_json(published));
}

TEST_F(CommandDispatcherTest, DictationFollowsTheSpeechService) {
    struct Case {
        const char* desc;
        // nullopt: no speech service at all.
        std::optional<DictationCapability> capability;
        bool want_capable;
        // The start's error text; empty when it starts.
        std::string want_start_error;
    };
    const Case cases[] = {
        {"no speech service", std::nullopt, false, "Dictation is unavailable: no speech service"},
        {"no sound server",
         DictationCapability{false, "No sound server for the microphone: Connection refused"},
         false, "Dictation is unavailable: No sound server for the microphone: Connection refused"},
        {"everything present", DictationCapability{true, ""}, true, ""},
    };
    for (const Case& c : cases) {
        auto sidecars = std::make_shared<testing::ScriptedSidecarLauncher>();
        std::vector<Json> emitted;
        std::shared_ptr<DictationService> service;
        if (c.capability) {
            DictationServiceParts parts;
            parts.launcher = sidecars;
            parts.check_capability = [capability = *c.capability] {
                return capability;
            };
            parts.options = [] {
                return Result<SpeechOptions>(SpeechOptions{});
            };
            parts.emit = [&emitted](const Json& payload) {
                emitted.push_back(payload);
            };
            parts.log = &log;
            service = std::make_shared<DictationService>(std::move(parts));
        }
        make_dispatcher(service);

        CommandOutcome capability = run("dictation_capability");
        EXPECT_EQ(capability.kind, Kind::Ok) << c.desc;
        EXPECT_EQ(capability.value, c.want_capable) << c.desc;
        CommandOutcome start = run("start_dictation");
        if (c.want_start_error.empty()) {
            EXPECT_EQ(start.kind, Kind::Ok) << c.desc;
            EXPECT_EQ(sidecars->launched.size(), 1u) << c.desc;
            CommandOutcome again = run("start_dictation");
            EXPECT_EQ(again.kind, Kind::Failed) << c.desc;
            EXPECT_EQ(again.value, "Dictation is already running; stop it before starting again");
            EXPECT_EQ(run("stop_dictation").kind, Kind::Ok) << c.desc;
            EXPECT_EQ(sidecars->stops, 1) << c.desc << ": the stop reaches the sidecar";
            continue;
        }
        EXPECT_EQ(start.kind, Kind::Failed) << c.desc;
        EXPECT_EQ(start.value, c.want_start_error) << c.desc;
        EXPECT_TRUE(sidecars->launched.empty()) << c.desc;
        // A stop still answers a page that waits for one; without a service
        // it is refused like the start.
        CommandOutcome stop = run("stop_dictation");
        if (!c.capability) {
            EXPECT_EQ(stop.kind, Kind::Failed) << c.desc;
            EXPECT_EQ(stop.value, c.want_start_error) << c.desc;
        } else {
            EXPECT_EQ(stop.kind, Kind::Ok) << c.desc;
            EXPECT_EQ(emitted, (std::vector<Json>{status_message(DictationStatus::Stopped)}))
                << c.desc;
        }
    }
}

TEST_F(CommandDispatcherTest, WindowContext) {
    EXPECT_EQ(run("get_window_context").value, to_json(WindowContext{}));
    window->window = ForegroundWindow{"lib.rs - kestrelon - Visual Studio Code", "code"};
    EXPECT_EQ(run("get_window_context").value,
              (Json{{"app_name", "Visual Studio Code"},
                    {"window_title", "lib.rs - kestrelon - Visual Studio Code"},
                    {"file_name", "lib.rs"},
                    {"file_extension", "rs"},
                    {"app_id", "vscode"}}));
}

TEST_F(CommandDispatcherTest, AdapterCommandsWithoutAHome) {
    CommandOutcome statuses = run("get_tool_adapter_statuses");
    EXPECT_EQ(statuses.kind, Kind::Failed);
    EXPECT_EQ(statuses.value, "Could not locate the user home directory");

    const Observed before = observe();
    for (const char* name :
         {"install_tool_adapter", "repair_tool_adapter", "restore_tool_adapter"}) {
        CommandOutcome outcome = run(name, Json{{"profileId", "Claude"}});
        EXPECT_EQ(outcome.kind, Kind::Failed) << name;
        EXPECT_EQ(outcome.value, "Unknown profile id: Claude") << name;
    }
    expect_unchanged(before, "unknown profile ids");
}

} // namespace
} // namespace kestrelon
