#include "core/bridge/page_console.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrelon {
namespace {

TEST(PageConsole, OneLineBehindThePrefix) {
    struct Case {
        const char* desc;
        std::string message;
        std::string want;
    };
    const Case kCases[] = {
        {"plain", "Failed to open URL: Operation not supported",
         "🌐 Page console: Failed to open URL: Operation not supported"},
        {"a stack trace", "TypeError: x\n    at App\r\n",
         "🌐 Page console: TypeError: x     at App  "},
        {"empty", "", "🌐 Page console: "},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(page_console_line(c.message), c.want) << c.desc;
}

TEST(PageConsole, ALongMessageIsCutAtACharacterBoundaryAndSaysSo) {
    // "é" is two bytes; the limit falls inside the last one.
    std::string message(kPageConsoleMaxBytes - 1, 'a');
    message += "é and more";
    std::string line = page_console_line(message);
    EXPECT_EQ(line, std::string(kPageConsolePrefix) + std::string(kPageConsoleMaxBytes - 1, 'a') +
                        " […]");
    EXPECT_EQ(page_console_line(std::string(kPageConsoleMaxBytes, 'b')),
              std::string(kPageConsolePrefix) + std::string(kPageConsoleMaxBytes, 'b'));
}

} // namespace
} // namespace kestrelon
