#include "core/window/focus_event_filter.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kestrelon {
namespace {

struct Case {
    const char* desc;
    std::optional<FocusMark> at_start;
    // What the desktop told, in order (nullopt: no window holds the focus).
    std::vector<std::optional<FocusMark>> told;
    // Whether each was passed on.
    std::vector<bool> passed;
};

TEST(FocusEventFilter, PassesOnOnlyChangesOfTheFocusedWindowOrItsTitle) {
    const FocusMark shell{"7", "~ - bash"};
    const FocusMark editor{"9", "main.rs - Code"};
    const Case kCases[] = {
        {"the window focused at start, told again", shell, {shell}, {false}},
        {"a title set again to the same text", shell, {shell, shell, shell}, {false, false, false}},
        {"another window takes the focus", shell, {editor}, {true}},
        {"the focus moves away and back", shell, {editor, shell}, {true, true}},
        {"the focused window's title changes", shell, {FocusMark{"7", "~ - vim"}}, {true}},
        {"the same title in another window", shell, {FocusMark{"8", "~ - bash"}}, {true}},
        {"the focused window closes, no window follows",
         shell,
         {std::nullopt, std::nullopt},
         {true, false}},
        {"a window takes the focus where none had it", std::nullopt, {shell}, {true}},
        {"nothing focused at start, told nothing again", std::nullopt, {std::nullopt}, {false}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.desc);
        FocusEventFilter filter(c.at_start);
        std::vector<bool> passed;
        for (const auto& mark : c.told)
            passed.push_back(filter.changed(mark));
        EXPECT_EQ(passed, c.passed);
    }
}

} // namespace
} // namespace kestrelon
