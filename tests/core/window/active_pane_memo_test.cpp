#include "core/window/active_pane_memo.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

TEST(ActivePaneMemo, RecallsAPaneForItsOwnQuestionWhileTheTerminalSlept) {
    // The same client's pane asked through another terminal's window, or
    // another client, is a new question even with equal wake-up counts.
    ActivePaneMemo memo;
    const PaneQuestion question{100, 102, {"display-message", "-c", "/dev/pts/1"}};
    memo.remember(question, 7, 301);
    struct Case {
        const char* desc;
        PaneQuestion question;
        std::uint64_t wakeups;
        std::optional<ProcessId> want;
    };
    const Case cases[] = {
        {"the same question, no wake-up", question, 7, 301},
        {"the terminal woke", question, 8, std::nullopt},
        {"another terminal", {200, 102, question.arguments}, 7, std::nullopt},
        {"another client", {100, 103, question.arguments}, 7, std::nullopt},
        {"another tmux server",
         {100, 102, {"-L", "x", "display-message", "-c", "/dev/pts/1"}},
         7,
         std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(memo.recall(c.question, c.wakeups), c.want) << c.desc;
    memo.forget();
    EXPECT_EQ(memo.recall(question, 7), std::nullopt) << "forgotten";
}

} // namespace
} // namespace kestrelon
