#include "core/bridge/bridge_permissions.h"
#include "tests/support/result_matchers.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kestrelon {
namespace {

using testing::ErrorIs;

struct Case {
    std::string_view desc;
    std::string_view input;
    bool want;
};

TEST(BridgePermissions, GrantsOnlyTheMainWindowsOperations) {
    constexpr Case kCases[] = {
        {"store write", "plugin:store|set", true},
        {"store reset", "plugin:store|reset", true},
        {"open a link", "plugin:shell|open", true},
        {"scoped execute", "plugin:shell|execute", true},
        {"os platform", "plugin:os|platform", true},
        {"window query", "plugin:window|inner_size", true},
        {"event listen", "plugin:event|listen", true},
        {"credential read", "plugin:credentials|get_gemini_api_key", true},
        {"tray tooltip", "plugin:tray|set_tooltip", true},
        {"title bar drag", "plugin:window|start_dragging", true},
        {"autostart entry", "plugin:autostart|enable", true},
        {"input settings", "plugin:input|set_tuning", true},
        {"page console into the log", "plugin:log|log", true},
        {"moving the window elsewhere", "plugin:window|set_position", false},
        {"minimizing the window", "plugin:window|minimize", false},
        {"changing the window title", "plugin:window|set_title", false},
        {"closing the window", "plugin:window|close", false},
        {"spawning with streamed output", "plugin:shell|spawn", false},
        {"writing to a child", "plugin:shell|stdin_write", false},
        {"killing a child", "plugin:shell|kill", false},
        {"file system", "plugin:fs|read_file", false},
        {"case differs", "plugin:Store|set", false},
        {"prefix of a grant", "plugin:store|se", false},
        {"empty", "", false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(check_operation(c.input).has_value(), c.want) << c.desc;
}

TEST(BridgePermissions, RefusalNamesTheOperation) {
    Status refused = check_operation("plugin:window|set_title");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "Not allowed: plugin:window|set_title is not granted to the main window");
}

TEST(BridgePermissions, ExecuteOnlyTheSpeechSidecar) {
    struct ExecuteCase {
        std::string_view desc;
        std::string_view program;
        bool sidecar;
        bool want;
    };
    constexpr ExecuteCase kCases[] = {
        {"the sidecar", "binaries/kestrelon-stt", true, true},
        {"the sidecar's path as a plain program", "binaries/kestrelon-stt", false, false},
        {"another sidecar", "binaries/other", true, false},
        {"a shell", "sh", false, false},
        {"the sidecar's bare name", "kestrelon-stt", true, false},
        {"path climbing out", "binaries/../kestrelon-stt", true, false},
    };
    for (const ExecuteCase& c : kCases)
        EXPECT_EQ(check_execute(c.program, c.sidecar).has_value(), c.want) << c.desc;
    EXPECT_THAT(check_execute("sh", false),
                ErrorIs("Not allowed: only the sidecar binaries/kestrelon-stt may be executed, not "
                        "program sh"));
}

TEST(BridgePermissions, ShellOperationsCarryThePluginPrefix) {
    EXPECT_TRUE(is_shell_operation("plugin:store|get"));
    EXPECT_FALSE(is_shell_operation("get_engine_state"));
    EXPECT_FALSE(is_shell_operation("Plugin:store|get"));
}

} // namespace
} // namespace kestrelon
