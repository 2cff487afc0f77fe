// kestrelon-cli bindings and simulate, run as a user would run them.

#include "core/json.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestrelon {
namespace {

struct CliRun {
    int exit_code = -1;
    std::vector<std::string> lines;
};

CliRun run_cli(const std::string& arguments) {
    const std::string command =
        std::string(KESTRELON_BINARY_DIR "/kestrelon-cli ") + arguments + " 2>/dev/null";
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::string line;
    for (int c; (c = std::fgetc(pipe)) != EOF;) {
        if (c == '\n') {
            run.lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    const int status = pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string write_timeline(const std::string& name, const std::string& text) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("kestrelon-" + std::to_string(::getpid()) + "-" + name + ".json");
    std::ofstream(path) << text;
    return path.string();
}

TEST(CliBindings, PrintsBothLayersWithKeysAndReasons) {
    const CliRun run = run_cli("bindings terminal --variant bash");
    ASSERT_EQ(run.exit_code, 0);
    ASSERT_EQ(run.lines.size(), 1u);
    const Json json = Json::parse(run.lines[0]);
    EXPECT_EQ(json["profile"], "terminal");
    EXPECT_EQ(json["variant"], "bash");
    EXPECT_EQ(json["optimized"], false);
    EXPECT_EQ(json["base"].size(), 18u);
    EXPECT_FALSE(json["base"].contains("left_trigger"));
    EXPECT_EQ(json["command"]["south"].dump(),
              R"j({"action":"newline","available":true,"keys":"Ctrl+v, Ctrl+j","reason":null})j");
    EXPECT_EQ(json["command"]["north"].dump(),
              R"j({"action":"permission_mode","available":false,"keys":"",)j"
              R"j("reason":"Bash/readline has no verified default previous-completion binding"})j");
}

TEST(CliBindings, OptimizedAndUsageErrors) {
    const CliRun optimized = run_cli("bindings claude --optimized");
    ASSERT_EQ(optimized.exit_code, 0);
    EXPECT_EQ(Json::parse(optimized.lines.at(0))["command"]["south"]["keys"], "Alt+Shift+n");

    struct Case {
        const char* arguments;
        const char* want;
    };
    const Case cases[] = {
        {"bindings Claude", R"j("Unknown profile id: Claude")j"},
        {"bindings terminal --variant Bash", R"j("Unknown terminal variant: Bash")j"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CliRun run = run_cli(c.arguments);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.lines, std::vector<std::string>{c.want});
    }
    EXPECT_EQ(run_cli("bindings").exit_code, 2);
}

TEST(CliSimulate, ReportsKeysEventsLogLinesAndTheFinalState) {
    const std::string path = write_timeline("newline", R"j({
        "profile": "claude", "optimized": ["claude"], "until": 40,
        "steps": [{"at": 0, "axes": {"left_trigger": 0.7}},
                  {"at": 10, "buttons": {"south": true}}]})j");
    const CliRun run = run_cli("simulate " + path);
    ASSERT_EQ(run.exit_code, 0);
    const std::vector<std::string> want_head{
        R"j({"t":0,"stderr":"🎮 Controller connected: GamepadId(0)"})j",
        R"j({"t":16,"key":"Alt","down":true})j",
        R"j({"t":16,"key":"Shift","down":true})j",
        R"j({"t":16,"key":"Unicode('n')","down":true})j",
        R"j({"t":16,"key":"Unicode('n')","down":false})j",
        R"j({"t":16,"key":"Shift","down":false})j",
        R"j({"t":16,"key":"Alt","down":false})j",
        R"j({"t":16,"event":{"sequence":1,"semanticAction":"newline","available":true,)j"
        R"j("unavailableReason":null,"profile":"claude","adapterMode":"optimized","layer":"command"}})j",
    };
    ASSERT_EQ(run.lines.size(), want_head.size() + 1);
    for (std::size_t i = 0; i < want_head.size(); ++i)
        EXPECT_EQ(run.lines[i], want_head[i]);
    const Json last = Json::parse(run.lines.back());
    EXPECT_EQ(last["t"], 40);
    EXPECT_EQ(last["state"]["layer_active"], true);
    EXPECT_EQ(last["state"]["action_sequence"], 1);
    EXPECT_EQ(last["state"]["axes"]["left_trigger"], 0.7);
    std::filesystem::remove(path);
}

TEST(CliSimulate, InjectedFailuresScrollingAndTheRetryGate) {
    const std::string path = write_timeline("failures", R"j({
        "until": 2060,
        "steps": [{"at": 0, "synth": "unavailable", "axes": {"right_y": -1.0}},
                  {"at": 32, "axes": {"right_y": null}},
                  {"at": 100, "synth": "ok"},
                  {"at": 104, "synth": "fail-key:Return", "buttons": {"south": true}},
                  {"at": 112, "buttons": {"south": false}},
                  {"at": 2048, "buttons": {"south": true}}]})j");
    const CliRun run = run_cli("simulate " + path);
    ASSERT_EQ(run.exit_code, 0);
    const std::vector<std::string> want_head{
        R"j({"t":0,"stderr":"🎮 Controller connected: GamepadId(0)"})j",
        // The first wheel step creates the synthesiser, which fails.
        R"j({"t":24,"stderr":"🖱️ Keyboard input is unavailable. Retrying shortly."})j",
        // Within 2 s of that attempt no new one is made.
        R"j({"t":104,"event":{"sequence":1,"semanticAction":"submit","available":false,)j"
        R"j("unavailableReason":"Keyboard input is unavailable. Retrying shortly.",)j"
        R"j("profile":"claude","adapterMode":"native","layer":"base"}})j",
        R"j({"t":2048,"event":{"sequence":2,"semanticAction":"submit","available":false,)j"
        R"j("unavailableReason":"Keyboard input failed for Return: injected failure",)j"
        R"j("profile":"claude","adapterMode":"native","layer":"base"}})j",
    };
    ASSERT_EQ(run.lines.size(), want_head.size() + 1);
    for (std::size_t i = 0; i < want_head.size(); ++i)
        EXPECT_EQ(run.lines[i], want_head[i]);
    EXPECT_EQ(Json::parse(run.lines.back())["t"], 2056);
    std::filesystem::remove(path);
}

TEST(CliSimulate, BadTimelinesAreUsageErrors) {
    struct Case {
        const char* desc;
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"not JSON", "{", nullptr},
        {"no until", R"j({"steps": []})j", R"j("Invalid timeline: the timeline needs \"until\"")j"},
        {"unknown button", R"j({"until": 8, "steps": [{"at": 0, "buttons": {"triangle": true}}]})j",
         R"j("Invalid timeline: steps[0].buttons: unknown button: triangle")j"},
        {"unknown profile", R"j({"until": 8, "profile": "Claude"})j",
         R"j("Invalid timeline: profile: Unknown profile id: Claude")j"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        const std::string path = write_timeline("bad", c.text);
        const CliRun run = run_cli("simulate " + path);
        EXPECT_EQ(run.exit_code, 2);
        ASSERT_EQ(run.lines.size(), 1u);
        EXPECT_TRUE(Json::parse(run.lines[0]).is_string());
        if (c.want) {
            EXPECT_EQ(run.lines[0], c.want);
        }
        std::filesystem::remove(path);
    }
    EXPECT_EQ(run_cli("simulate /nonexistent/timeline.json").exit_code, 2);
}

} // namespace
} // namespace kestrelon
