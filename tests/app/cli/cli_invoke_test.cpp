#include "core/version.h"
#include "tests/app/backend/temporary_environment.h"
#include "tests/app/cli/cli_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kestrelon {
namespace {

using testing::CliRun;
using testing::run_cli;

TEST(CliInvoke, ExitStatusAndOutput) {
    testing::TemporaryEnvironment environment;
    // No sound server answers there, so dictation is unavailable whatever
    // runs on this machine.
    environment.set("PULSE_SERVER", "unix:" + (environment.root() / "no-sound-server").string());
    struct Case {
        const char* desc;
        std::vector<std::string> arguments;
        std::string want_out;
        int want_exit;
    };
    const Case cases[] = {
        {"success",
         {"invoke", "set_active_profile", R"({"profileId":"codex"})"},
         R"({"enabled":true,"activeProfile":"codex","activeAdapterMode":"native",)"
         R"("terminalVariant":"unknown","availableProfiles":["claude","gemini","codex","terminal"]})"
         "\n",
         0},
        {"default arguments", {"invoke", "dictation_capability"}, "false\n", 0},
        {"command failure",
         {"invoke", "start_dictation", "{}"},
         "\"Dictation is unavailable: No sound server for the microphone: Connection refused\"\n",
         1},
        {"no such command",
         {"invoke", "Stop_dictation"},
         "\"command Stop_dictation not found\"\n",
         2},
        {"missing argument",
         {"invoke", "set_engine_enabled", "{}"},
         "\"invalid args `enabled` for command `set_engine_enabled`: missing required key "
         "enabled\"\n",
         2},
        {"arguments not an object",
         {"invoke", "get_engine_state", "[]"},
         "\"invalid args for command `get_engine_state`: the arguments must be a JSON object\"\n",
         2},
        {"arguments not JSON",
         {"invoke", "get_engine_state", "{"},
         "\"invalid args for command `get_engine_state`: JSON-ARGS is not valid JSON\"\n",
         2},
        {"window rules",
         {"window-context", "--exe", "Code.exe", "--title",
          "main.rs - project - Visual Studio Code"},
         R"({"app_name":"Visual Studio Code","window_title":"main.rs - project - Visual Studio Code",)"
         R"("file_name":"main.rs","file_extension":"rs","app_id":"vscode"})"
         "\n",
         0},
        {"title alone: no process",
         {"window-context", "--title", "x"},
         R"({"app_name":"Unknown","window_title":"x","file_name":null,"file_extension":null,)"
         R"("app_id":"unknown"})"
         "\n",
         0},
        {"version", {"--version"}, "kestrelon-cli " + std::string(kVersion) + "\n", 0},
        {"verb not UTF-8: U+FFFD in the JSON string",
         {"\xff"},
         "\"Unknown verb: \xEF\xBF\xBD\"\n",
         2},
        {"profile id not UTF-8",
         {"bindings", "cl\xff"
                      "aude"},
         "\"Unknown profile id: cl\xEF\xBF\xBD"
         "aude\"\n",
         2},
        {"unknown option",
         {"window-context", "--pid", "1"},
         "\"Usage: kestrelon-cli window-context [--exe NAME] [--title TITLE]\"\n",
         2},
    };
    for (const Case& c : cases) {
        CliRun run = run_cli(c.arguments);
        EXPECT_EQ(run.out, c.want_out) << c.desc;
        EXPECT_EQ(run.exit_status, c.want_exit) << c.desc;
    }
}

// The help is for people: plain text, every verb's usage with an example.
TEST(CliHelp, EveryVerbHasItsUsageAndAnExampleThatRuns) {
    testing::TemporaryEnvironment environment;
    const CliRun help = run_cli({"--help"});
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: kestrelon-cli VERB")) << help.out;
    for (const std::vector<std::string>& same : {std::vector<std::string>{"-h"}, {"help"}})
        EXPECT_EQ(run_cli(same).out, help.out) << same.front();
    const std::string verbs[] = {"invoke", "bindings", "simulate", "window-context", "app"};
    std::vector<std::string> examples;
    for (const std::string& verb : verbs) {
        const std::string usage = "\n  " + verb + " ";
        EXPECT_NE(help.out.find(usage), std::string::npos) << verb;
        const std::string marker = "Example: kestrelon-cli " + verb + " ";
        const auto example = help.out.find(marker);
        ASSERT_NE(example, std::string::npos) << verb;
        examples.push_back(
            help.out.substr(example + 9, help.out.find('\n', example) - example - 9));
    }
    // The examples that need neither a file nor a running app run as written.
    for (const std::string& example : {examples[0], examples[1], examples[3]}) {
        const std::string command = KESTRELON_BINARY_DIR "/" + example + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << example;
    }
}

TEST(CliHelp, OneVerbsHelpAndUnknownTopics) {
    const CliRun bindings = run_cli({"help", "bindings"});
    EXPECT_EQ(bindings.exit_status, 0);
    EXPECT_TRUE(bindings.out.starts_with("Usage:\n  bindings PROFILE [--variant VARIANT]"))
        << bindings.out;
    EXPECT_EQ(bindings.out.find("simulate"), std::string::npos) << bindings.out;
    const CliRun unknown = run_cli({"help", "frobnicate"});
    EXPECT_EQ(unknown.out, "\"Unknown verb: frobnicate\"\n");
    EXPECT_EQ(unknown.exit_status, 2);
}

TEST(CliInvoke, TerminalVariantPersistsAcrossRuns) {
    testing::TemporaryEnvironment environment;
    ASSERT_EQ(
        run_cli({"invoke", "set_terminal_variant", R"({"variantId":"powershell"})"}).exit_status,
        0);
    CliRun state = run_cli({"invoke", "get_engine_state"});
    EXPECT_NE(state.out.find(R"("terminalVariant":"powershell")"), std::string::npos) << state.out;
}

// `invoke set_*` saves like the app does: a settings file it cannot read is
// moved aside, never written over.
TEST(CliInvoke, UnreadableSettingsAreMovedAsideBeforeASave) {
    testing::TemporaryEnvironment environment;
    const auto directory = environment.root() / "data" / "dev.kestrelon.app";
    std::filesystem::create_directories(directory);
    const std::string broken = R"({"aiSettings": {"model": "x"},})";
    std::ofstream(directory / "kestrelon-settings.json") << broken;
    ASSERT_EQ(run_cli({"invoke", "set_terminal_variant", R"({"variantId":"bash"})"}).exit_status,
              0);
    std::vector<std::filesystem::path> asides;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.path().filename().string().starts_with("kestrelon-settings.json.unreadable-"))
            asides.push_back(entry.path());
    }
    ASSERT_EQ(asides.size(), 1u);
    std::ostringstream aside;
    aside << std::ifstream(asides[0]).rdbuf();
    EXPECT_EQ(aside.str(), broken);
    std::ostringstream saved;
    saved << std::ifstream(directory / "kestrelon-settings.json").rdbuf();
    EXPECT_EQ(saved.str(), "{\n  \"terminalVariant\": \"bash\"\n}\n");
}

} // namespace
} // namespace kestrelon
