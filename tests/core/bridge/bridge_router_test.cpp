#include "core/bridge/bridge_router.h"

#include "core/bridge/bridge_permissions.h"
#include "core/bridge/shell_operations.h"
#include "core/input/input_consent.h"
#include "core/settings/settings_registry.h"
#include "tests/core/settings/fake_settings_io.h"
#include "tests/support/recording_log_sink.h"
#include "tests/support/result_matchers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrelon {
namespace {

using testing::ErrorIs;
using ::testing::HasSubstr;
using testing::HasValue;
using testing::IsOk;
using ::testing::Not;

using test_support::RecordingLogSink;
using testing::ManualTimers;
using testing::MemorySettingsIo;

// The router wired to fakes that record what reached them.
class BridgeRouterTest : public ::testing::Test {
protected:
    BridgeRouterTest()
        : io_(std::make_shared<MemorySettingsIo>()),
          registry_(std::filesystem::path("/data/dev.kestrelon.app"), io_, timers_.factory(), log_),
          router_(services()) {}

    BridgeServices services() {
        BridgeServices s;
        s.dispatch = [this](std::string_view name, const Json& arguments) {
            dispatched.emplace_back(name, arguments);
            if (name == "get_engine_state")
                return CommandOutcome{CommandOutcome::Kind::Ok, Json{{"activeProfile", "claude"}}};
            if (name == "set_active_profile")
                return CommandOutcome{CommandOutcome::Kind::Failed, Json("Unknown profile id: X")};
            return CommandOutcome{CommandOutcome::Kind::ShellError,
                                  Json("command " + std::string(name) + " not found")};
        };
        s.open_store = [this](std::string_view file) {
            return registry_.open(file);
        };
        s.open_link = [this](const std::string& link) -> Status {
            opened.push_back(link);
            return {};
        };
        s.execute_sidecar = [this](const std::vector<std::string>& arguments, BridgeAnswer answer) {
            sidecar_arguments = arguments;
            answer(Json{{"code", 0}});
        };
        s.test_microphone = [this](BridgeAnswer answer) {
            ++microphone_tests;
            answer(Json{{"text", "hello"}, {"peak", 0.5}, {"rms", 0.1}});
        };
        s.dictation_capability = [] {
            return DictationCapability{false,
                                       "No sound server for the microphone: Connection refused"};
        };
        s.input_consent = [this] {
            return input_consent_json(consent);
        };
        s.ask_input_consent = [this] {
            ++consent_asks;
            consent.state = InputConsentState::Asking;
        };
        s.store_gemini_key = [this](const std::string& key, BridgeAnswer answer) {
            stored_key = key;
            answer(Json(nullptr));
        };
        s.read_gemini_key = [](BridgeAnswer answer) {
            answer(Json("AIza-stored"));
        };
        s.delete_gemini_key = [this](BridgeAnswer answer) {
            ++deletes;
            answer(Json(nullptr));
        };
        s.log_page_error = [this](std::string_view line) {
            page_errors.emplace_back(line);
        };
        s.emit = [this](std::string_view event, const Json& payload) {
            emitted.emplace_back(event, payload);
        };
        s.query_window = [](std::string_view operation) -> Result<Json> {
            if (operation == "plugin:window|title")
                return Json("Kestrelon");
            return fail("Not available in this shell: " + std::string(operation));
        };
        s.start_window_drag = [this]() -> Status {
            ++drags;
            return {};
        };
        s.set_input_tuning = [this](const Json& arguments) -> Status {
            tuning_arguments = arguments;
            if (tuning_failure)
                return fail(*tuning_failure);
            return {};
        };
        s.set_autostart = [this](bool enabled) -> Status {
            if (autostart_failure)
                return fail(*autostart_failure);
            autostart = enabled;
            return {};
        };
        s.autostart_enabled = [this] {
            return autostart;
        };
        s.os_facts = Json{{"platform", "linux"}, {"family", "unix"}};
        s.app_facts = Json{{"version", "0.1.2"}};
        return s;
    }

    // Sends one request and returns its answer.
    Result<Json> call(const std::string& cmd, const Json& args = Json::object()) {
        return send(Json{{"cmd", cmd}, {"args", args}}.dump());
    }
    Result<Json> send(const std::string& text) {
        std::optional<Result<Json>> got;
        router_.handle(text, BridgeAnswer([&got](const Result<Json>& outcome) { got = outcome; }));
        EXPECT_TRUE(got.has_value()) << text << " was not answered";
        return got.value_or(fail("no answer"));
    }
    Result<Json> store(const std::string& operation, Json args = Json::object()) {
        args["path"] = "kestrelon-settings.json";
        return call("plugin:store|" + operation, args);
    }

    std::vector<std::pair<std::string, Json>> dispatched;
    std::vector<std::string> opened;
    std::vector<std::string> page_errors;
    std::optional<std::vector<std::string>> sidecar_arguments;
    std::optional<std::string> stored_key;
    int deletes = 0;
    int drags = 0;
    int microphone_tests = 0;
    InputConsent consent{InputConsentState::Refused, ""};
    int consent_asks = 0;
    bool autostart = false;
    Json tuning_arguments;
    std::optional<std::string> tuning_failure;
    std::optional<std::string> autostart_failure;
    std::vector<std::pair<std::string, Json>> emitted;

    RecordingLogSink log_;
    ManualTimers timers_;
    std::shared_ptr<MemorySettingsIo> io_;
    SettingsRegistry registry_;
    BridgeRouter router_;
};

TEST_F(BridgeRouterTest, CommandsReachTheDispatcherWithTheirArguments) {
    auto state = call("get_engine_state");
    ASSERT_TRUE(state);
    EXPECT_EQ(*state, (Json{{"activeProfile", "claude"}}));

    auto failed = call("set_active_profile", Json{{"profileId", "X"}});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Unknown profile id: X");

    auto unknown = call("Get_engine_state");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "command Get_engine_state not found");

    ASSERT_EQ(dispatched.size(), 3u);
    EXPECT_EQ(dispatched[1].second, (Json{{"profileId", "X"}}));
}

TEST_F(BridgeRouterTest, MalformedRequestsAreRefusedBeforeAnythingRuns) {
    struct Case {
        const char* desc;
        std::string input;
        std::string want;
    };
    const Case kCases[] = {
        {"not JSON", "{", "Invalid bridge request: not JSON"},
        {"not an object", "[1]", "Invalid bridge request: not a JSON object"},
        {"no cmd", R"({"args":{}})", "Invalid bridge request: \"cmd\" must be a string"},
        {"cmd not a string", R"({"cmd":7})", "Invalid bridge request: \"cmd\" must be a string"},
        {"args not an object", R"({"cmd":"get_engine_state","args":[1]})",
         "Invalid bridge request: \"args\" must be an object"},
        {"a store value 50,000 levels deep",
         R"({"cmd":"plugin:store|set","args":{"key":"k","value":)" + std::string(50'000, '[') +
             std::string(50'000, ']') + "}}",
         "Invalid bridge request: nested deeper than 512 levels"},
    };
    for (const Case& c : kCases) {
        auto answer = send(c.input);
        ASSERT_FALSE(answer) << c.desc;
        EXPECT_EQ(answer.error(), c.want) << c.desc;
    }
    EXPECT_TRUE(dispatched.empty());
}

TEST_F(BridgeRouterTest, MissingArgsMeanAnEmptyObject) {
    ASSERT_TRUE(send(R"({"cmd":"get_engine_state"})"));
    EXPECT_EQ(dispatched.at(0).second, Json::object());
}

TEST_F(BridgeRouterTest, OperationsOutsideTheGrantsAreRefused) {
    struct Case {
        const char* desc;
        std::string cmd;
        Json args;
        std::string want_prefix;
    };
    const Case kCases[] = {
        {"window change", "plugin:window|set_title", Json{{"title", "x"}},
         "Not allowed: plugin:window|set_title is not granted"},
        {"spawn", "plugin:shell|spawn", Json{{"program", "sh"}}, "Not allowed: plugin:shell|spawn"},
        {"file system", "plugin:fs|read_file", Json{{"path", "/etc/passwd"}},
         "Not allowed: plugin:fs|read_file"},
        {"execute a shell", "plugin:shell|execute", Json{{"program", "sh"}, {"sidecar", false}},
         "Not allowed: only the sidecar binaries/kestrelon-stt"},
        {"execute another sidecar", "plugin:shell|execute",
         Json{{"program", "binaries/x"}, {"sidecar", true}}, "Not allowed: only the sidecar"},
        {"the sidecar without the sidecar flag", "plugin:shell|execute",
         Json{{"program", "binaries/kestrelon-stt"}}, "Not allowed: only the sidecar"},
        {"file link", "plugin:shell|open", Json{{"path", "file:///etc/passwd"}},
         "Not allowed: the link"},
        {"script link", "plugin:shell|open", Json{{"path", "javascript:alert(1)"}},
         "Not allowed: the link"},
        {"granted but not provided", "plugin:menu|new", Json::object(),
         "Not available in this shell: plugin:menu|new"},
    };
    for (const Case& c : kCases) {
        auto answer = call(c.cmd, c.args);
        ASSERT_FALSE(answer) << c.desc;
        EXPECT_TRUE(answer.error().starts_with(c.want_prefix)) << c.desc << ": " << answer.error();
    }
    EXPECT_TRUE(dispatched.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(sidecar_arguments.has_value());
}

// Arguments enough for every shell operation to get past its argument checks.
const Json kEveryArgument = {
    {"path", "kestrelon-settings.json"},      {"key", "k"},     {"value", 1}, {"event", "e"},
    {"program", std::string(kSpeechSidecar)}, {"sidecar", true}};

TEST_F(BridgeRouterTest, EveryGrantReachesAHandlerThatAnswers) {
    std::set<std::string_view> names;
    for (const ShellOperation& row : shell_operations()) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name << " is listed twice";
        ASSERT_NE(row.serve, nullptr) << row.name;
        EXPECT_THAT(check_operation(row.name), IsOk()) << row.name;
        auto answer = call(std::string(row.name), kEveryArgument);
        if (answer)
            continue;
        EXPECT_THAT(answer.error(), Not(HasSubstr("is not granted"))) << row.name;
        EXPECT_NE(answer.error(), "The backend dropped the request without an answer") << row.name;
    }
}

TEST_F(BridgeRouterTest, NothingIsServedWithoutItsGrant) {
    // Each grant's near misses: a longer name in its area, another case, and
    // the same operation in an area that has no such grant.
    for (const ShellOperation& row : shell_operations()) {
        std::string name(row.name);
        std::string upper = name;
        std::transform(upper.begin() + std::string_view("plugin:").size(), upper.end(),
                       upper.begin() + std::string_view("plugin:").size(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        for (const std::string& near_miss :
             {name + "_all", upper, "plugin:fs|" + name.substr(name.find('|') + 1)}) {
            EXPECT_THAT(
                call(near_miss, kEveryArgument),
                ErrorIs("Not allowed: " + near_miss + " is not granted to the main window"));
        }
    }
    EXPECT_TRUE(dispatched.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(sidecar_arguments.has_value());
    EXPECT_FALSE(stored_key.has_value());
    EXPECT_EQ(deletes, 0);
    EXPECT_EQ(drags, 0);
    EXPECT_TRUE(emitted.empty());
    EXPECT_TRUE(io_->files.empty()) << "no settings were written";
}

TEST_F(BridgeRouterTest, OpensLinksThatPassTheRule) {
    ASSERT_TRUE(call("plugin:shell|open", Json{{"path", "https://kestrelon.dev/help"}}));
    ASSERT_TRUE(call("plugin:shell|open", Json{{"path", "mailto:help@kestrelon.dev"}}));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://kestrelon.dev/help",
                                                "mailto:help@kestrelon.dev"}));
}

TEST_F(BridgeRouterTest, ExecutesTheSidecarWithItsArguments) {
    auto ran = call("plugin:shell|execute", Json{{"program", "binaries/kestrelon-stt"},
                                                 {"sidecar", true},
                                                 {"args", {"--listen", "en"}}});
    ASSERT_TRUE(ran);
    EXPECT_EQ(sidecar_arguments, (std::vector<std::string>{"--listen", "en"}));

    auto bad = call("plugin:shell|execute",
                    Json{{"program", "binaries/kestrelon-stt"}, {"sidecar", true}, {"args", {1}}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "plugin:shell|execute: argument \"args\" must be an array of strings");
}

TEST_F(BridgeRouterTest, StoreOperationsShareTheBackendsInstance) {
    ASSERT_TRUE(store("load"));
    ASSERT_TRUE(store("set", Json{{"key", "telemetryEnabled"}, {"value", false}}));
    auto backend_view = registry_.open(kSettingsFileName);
    ASSERT_TRUE(backend_view);
    (*backend_view)->set("terminalVariant", "zsh");

    EXPECT_THAT(store("get", Json{{"key", "terminalVariant"}}),
                HasValue(Json::array({"zsh", true})));
    EXPECT_THAT(store("get", Json{{"key", "absent"}}), HasValue(Json::array({nullptr, false})));
    EXPECT_THAT(store("has", Json{{"key", "telemetryEnabled"}}), HasValue(Json(true)));
    EXPECT_THAT(store("length"), HasValue(Json(2)));
    EXPECT_EQ(store("keys").value().size(), 2u);
    EXPECT_EQ(store("entries").value().size(), 2u);

    ASSERT_TRUE(store("save"));
    const std::string& file = io_->files.at("/data/dev.kestrelon.app/kestrelon-settings.json");
    EXPECT_EQ(Json::parse(file), (Json{{"telemetryEnabled", false}, {"terminalVariant", "zsh"}}));

    EXPECT_THAT(store("delete", Json{{"key", "telemetryEnabled"}}), HasValue(Json(true)));
    EXPECT_THAT(store("delete", Json{{"key", "telemetryEnabled"}}), HasValue(Json(false)));
    ASSERT_TRUE(store("reset"));
    EXPECT_THAT(store("length"), HasValue(Json(0)));
    EXPECT_FALSE((*backend_view)->has("terminalVariant"));
}

TEST_F(BridgeRouterTest, StoreSaveFailureIsReported) {
    io_->write_error = "disk full";
    auto saved = store("save");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "disk full");
}

TEST_F(BridgeRouterTest, StoreFileNamesStayInTheDataFolder) {
    for (const char* name : {"../escape.json", "sub/file.json", "..", ".", "", "a\\b.json"}) {
        auto opened_store = call("plugin:store|load", Json{{"path", name}});
        ASSERT_FALSE(opened_store) << name;
        EXPECT_TRUE(opened_store.error().starts_with("Invalid store file name")) << name;
    }
    auto missing_value = store("set", Json{{"key", "k"}});
    ASSERT_FALSE(missing_value);
    EXPECT_EQ(missing_value.error(), "plugin:store|set: argument \"value\" is missing");
}

TEST_F(BridgeRouterTest, CredentialOperationsReachTheKeyStore) {
    ASSERT_TRUE(call("plugin:credentials|set_gemini_api_key", Json{{"key", "AIza-new"}}));
    EXPECT_EQ(stored_key, "AIza-new");
    EXPECT_THAT(call("plugin:credentials|get_gemini_api_key"), HasValue(Json("AIza-stored")));
    ASSERT_TRUE(call("plugin:credentials|delete_gemini_api_key"));
    EXPECT_EQ(deletes, 1);

    auto empty = call("plugin:credentials|set_gemini_api_key", Json{{"key", ""}});
    ASSERT_FALSE(empty);
    auto wrong_type = call("plugin:credentials|set_gemini_api_key", Json{{"key", 42}});
    ASSERT_FALSE(wrong_type);
    EXPECT_EQ(stored_key, "AIza-new");
}

TEST_F(BridgeRouterTest, PageConsoleErrorsReachTheLogAsOneLine) {
    EXPECT_THAT(call("plugin:log|log", Json{{"level", 5}, {"message", "Failed:\nboom"}}),
                HasValue(Json(nullptr)));
    EXPECT_FALSE(call("plugin:log|log", Json{{"level", 5}}));
    EXPECT_EQ(page_errors, (std::vector<std::string>{"🌐 Page console: Failed: boom"}));
}

TEST_F(BridgeRouterTest, FactsEventsAndWindowQueries) {
    EXPECT_THAT(call("plugin:os|platform"), HasValue(Json("linux")));
    EXPECT_THAT(call("plugin:app|version"), HasValue(Json("0.1.2")));
    EXPECT_THAT(call("plugin:window|title"), HasValue(Json("Kestrelon")));

    auto first = call("plugin:event|listen", Json{{"event", "dictation:message"}});
    auto second = call("plugin:event|listen", Json{{"event", "dictation:message"}});
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    ASSERT_TRUE(call("plugin:event|emit",
                     Json{{"event", "dictation:message"}, {"payload", {{"type", "x"}}}}));
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].first, "dictation:message");
    EXPECT_EQ(emitted[0].second, (Json{{"type", "x"}}));
}

TEST_F(BridgeRouterTest, TheTitleBarDragIsTheOnlyWindowChange) {
    ASSERT_TRUE(call("plugin:window|start_dragging"));
    EXPECT_EQ(drags, 1);
    auto queried = call("plugin:window|is_focused");
    ASSERT_FALSE(queried);
    EXPECT_EQ(queried.error(), "Not available in this shell: plugin:window|is_focused")
        << "other window operations still go to the read-only queries";
    EXPECT_FALSE(call("plugin:window|set_position", Json{{"x", 0}, {"y", 0}}));
    EXPECT_EQ(drags, 1);
}

TEST_F(BridgeRouterTest, AutostartEntryFollowsEnableAndDisable) {
    EXPECT_THAT(call("plugin:autostart|is_enabled"), HasValue(Json(false)));
    ASSERT_TRUE(call("plugin:autostart|enable"));
    EXPECT_THAT(call("plugin:autostart|is_enabled"), HasValue(Json(true)));
    ASSERT_TRUE(call("plugin:autostart|disable"));
    EXPECT_FALSE(autostart);
    autostart_failure = "Could not write the autostart entry: Permission denied";
    auto failed = call("plugin:autostart|enable");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), *autostart_failure);
    EXPECT_FALSE(call("plugin:autostart|write_anywhere")) << "not granted";
}

TEST_F(BridgeRouterTest, InputTuningReachesTheBackendAndItsRefusalTheCaller) {
    const Json tuning{{"stickDeadzone", 0.2}, {"triggerThreshold", 0.75}};
    EXPECT_THAT(call("plugin:input|set_tuning", tuning), HasValue(Json(nullptr)));
    EXPECT_EQ(tuning_arguments, tuning);
    tuning_failure = "stickDeadzone must be a number from 0 to 0.5";
    auto refused = call("plugin:input|set_tuning", Json{{"stickDeadzone", 0.9}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), *tuning_failure);
}

TEST_F(BridgeRouterTest, DictationOperationsAreTheMicrophoneTestAndTheCapabilityReason) {
    EXPECT_THAT(call("plugin:dictation|test_microphone"),
                HasValue((Json{{"text", "hello"}, {"peak", 0.5}, {"rms", 0.1}})));
    EXPECT_THAT(
        call("plugin:dictation|capability"),
        HasValue((Json{{"available", false},
                       {"reason", "No sound server for the microphone: Connection refused"}})));
    auto start = call("plugin:dictation|start");
    ASSERT_FALSE(start);
    EXPECT_EQ(start.error(),
              "Not allowed: plugin:dictation|start is not granted to the main window");
    EXPECT_EQ(microphone_tests, 1);
}

TEST_F(BridgeRouterTest, InputConsentIsReadAndAskedAgainOnlyWhenThePageAsks) {
    EXPECT_THAT(call("plugin:input|consent"),
                HasValue((Json{{"state", "refused"},
                               {"text", "Kestrelon cannot send keys until you allow remote "
                                        "interaction"}})));
    EXPECT_EQ(consent_asks, 0) << "reading the state does not open the dialog";
    ASSERT_TRUE(call("plugin:input|ask_consent"));
    EXPECT_EQ(consent_asks, 1);
    EXPECT_THAT(call("plugin:input|consent"),
                HasValue(Json{{"state", "asking"}, {"text", input_consent_text(consent)}}));
}

TEST(BridgeAnswer, OnlyTheFirstAnswerCountsAndADroppedRequestStillSettles) {
    std::vector<Result<Json>> answers;
    {
        BridgeAnswer answer(
            [&answers](const Result<Json>& outcome) { answers.push_back(outcome); });
        BridgeAnswer copy = answer;
        copy(Json(1));
        answer(Json(2));
    }
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_THAT(answers[0], HasValue(Json(1)));

    answers.clear();
    {
        BridgeAnswer dropped(
            [&answers](const Result<Json>& outcome) { answers.push_back(outcome); });
    }
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_FALSE(answers[0]);
    EXPECT_EQ(answers[0].error(), "The backend dropped the request without an answer");
}

} // namespace
} // namespace kestrelon
