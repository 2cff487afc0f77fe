#include "core/window/process_table.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

TEST(ProcessTable, StatLineKeepsTheFieldsAfterANameWithSpacesAndParentheses) {
    struct Case {
        const char* line;
        std::optional<ProcessRecord> want;
    };
    const auto record = [](ProcessId pid, std::string name, ProcessId parent, long group,
                           long terminal, long foreground) {
        ProcessRecord r;
        r.pid = pid;
        r.command_name = std::move(name);
        r.parent = parent;
        r.process_group = group;
        r.terminal = terminal;
        r.foreground_group = foreground;
        return r;
    };
    const Case cases[] = {
        {"4242 (bash) S 4200 4242 4242 34817 4250 4194304 0 0\n",
         record(4242, "bash", 4200, 4242, 34817, 4250)},
        {"19900 (tmux: client) S 19898 19900 19898 34817 19900 4194560",
         record(19900, "tmux: client", 19898, 19900, 34817, 19900)},
        {"7 (a) (b) R 1 7 7 0 -1 0", record(7, "a) (b", 1, 7, 0, -1)},
        {"7 (short) S 1 7", std::nullopt},
        {"x (bash) S 1 7 7 0 -1 0", std::nullopt},
        {"7 bash S 1 7 7 0 -1 0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_process_stat(c.line), c.want) << c.line;
}

TEST(ProcessTable, CommandLineSplitsOnNulAndKeepsEmptyArguments) {
    using namespace std::string_view_literals;
    EXPECT_EQ(parse_command_line("node\0/usr/bin/gemini\0"sv),
              (std::vector<std::string>{"node", "/usr/bin/gemini"}));
    EXPECT_EQ(parse_command_line("a\0\0b"sv), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(parse_command_line(""sv).empty());
}

TEST(ProcessTable, TerminalDeviceNumbersNameTheirDevice) {
    struct Case {
        long device;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {0, std::nullopt},
        {(136 << 8) | 1, "/dev/pts/1"},
        {(137 << 8) | 4, "/dev/pts/260"},
        // A minor above 255 spills into bits 20 and up.
        {(136 << 8) | (300 & 0xff) | ((300 & ~0xff) << 12), "/dev/pts/300"},
        {(4 << 8) | 2, "/dev/tty2"},
        {(4 << 8) | 64, std::nullopt}, // a serial port
        {(5 << 8) | 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(terminal_path_of(c.device), c.want) << c.device;
}

} // namespace
} // namespace kestrelon
