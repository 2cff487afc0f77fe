#include "core/window/window_context_changes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrelon {
namespace {

class ScriptedSource final : public WindowContextSource {
public:
    std::optional<ForegroundWindow> foreground_window() override { return window; }
    std::optional<ForegroundWindow> window;
};

struct Case {
    const char* desc;
    // The foreground window at each focus change; nullopt: none.
    std::vector<std::optional<ForegroundWindow>> windows;
    // The titles told to the page, in order ("" for the unknown window).
    std::vector<std::string> told;
};

TEST(WindowContextChanges, TellsThePageOnlyOfChangedContexts) {
    const ForegroundWindow editor{"main.rs - Code", "code"};
    const ForegroundWindow terminal{"~ - bash", "kitty"};
    const Case kCases[] = {
        {"the first read always tells", {editor}, {"main.rs - Code"}},
        {"a change told twice tells once", {editor, editor}, {"main.rs - Code"}},
        {"each change tells",
         {editor, terminal, editor},
         {"main.rs - Code", "~ - bash", "main.rs - Code"}},
        {"a title change tells",
         {editor, ForegroundWindow{"lib.rs - Code", "code"}},
         {"main.rs - Code", "lib.rs - Code"}},
        {"no window tells the unknown window once",
         {editor, std::nullopt, std::nullopt},
         {"main.rs - Code", ""}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.desc);
        ScriptedSource source;
        WindowContextChanges changes(source);
        std::vector<std::string> told;
        for (const auto& window : c.windows) {
            source.window = window;
            if (auto context = changes.read())
                told.push_back(context->window_title);
        }
        EXPECT_EQ(told, c.told);
    }
}

} // namespace
} // namespace kestrelon
