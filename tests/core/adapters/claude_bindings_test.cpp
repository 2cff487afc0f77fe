#include "core/adapters/binding_plan.h"
#include "tests/support/result_matchers.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace kestrelon {
namespace {

using testing::ErrorIs;

std::string golden(const char* name) {
    std::ifstream file(std::string(KESTRELON_SOURCE_DIR) + "/tests/data/adapters/claude/" + name,
                       std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

const std::vector<std::string> kAllPreviewLines{
    "Chat: alt+shift+n → chat:newline",           "Global: alt+shift+t → app:toggleTodos",
    "Global: alt+shift+o → app:toggleTranscript", "Task: alt+shift+b → task:background",
    "Chat: alt+shift+m → chat:cycleMode",
};

TEST(ClaudePlan, FreshFile) {
    auto plan = plan_claude_bindings("");
    ASSERT_TRUE(plan) << plan.error();
    EXPECT_EQ(plan->content, golden("fresh.planned.json"));
    EXPECT_EQ(plan->preview, kAllPreviewLines);
    EXPECT_TRUE(plan->conflicts.empty());
}

TEST(ClaudePlan, FileWithUserBindingsIsRewrittenSorted) {
    auto plan = plan_claude_bindings(golden("user_bindings.input.json"));
    ASSERT_TRUE(plan) << plan.error();
    EXPECT_EQ(plan->content, golden("user_bindings.planned.json"));
    EXPECT_EQ(plan->preview, kAllPreviewLines);
    EXPECT_TRUE(plan->conflicts.empty());
}

TEST(ClaudePlan, NestingUpTo512LevelsAndBracketsInStringsAreFine) {
    const std::string deep =
        "{\"x\":" + std::string(511, '[') + std::string(511, ']') + ",\"s\":\"[[[[\\\"{{{{\"}";
    auto plan = plan_claude_bindings(deep);
    ASSERT_TRUE(plan) << plan.error();
    EXPECT_TRUE(plan->conflicts.empty());
}

TEST(ClaudePlan, PlanningItsOwnOutputChangesNothing) {
    for (const char* input : {"", R"({"bindings":[{"context":"Chat","bindings":{"x":"y"}}]})"}) {
        auto first = plan_claude_bindings(input);
        ASSERT_TRUE(first);
        auto second = plan_claude_bindings(first->content);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->content, first->content);
        EXPECT_EQ(second->preview, kAllPreviewLines);
        EXPECT_TRUE(second->conflicts.empty());
    }
}

TEST(ClaudePlan, Refusals) {
    struct Case {
        const char* desc;
        std::string input;
        std::string want_prefix;
    };
    const Case cases[] = {
        {"white space only", " \n", "Claude keybindings are not valid JSON: [json.exception."},
        {"comments are not JSON", "{// c\n}", "Claude keybindings are not valid JSON: "},
        {"truncated", R"({"bindings": [)", "Claude keybindings are not valid JSON: "},
        {"invalid UTF-8 in a string", "{\"a\":\"\xff\"}",
         "Claude keybindings are not valid JSON: "},
        {"root array", "[]", "Claude keybindings must be a JSON object"},
        {"root string", "\"x\"", "Claude keybindings must be a JSON object"},
        {"bindings object", R"({"bindings":{}})", "Claude `bindings` must be an array"},
        {"bindings null", R"({"bindings":null})", "Claude `bindings` must be an array"},
        {"nested beyond 512 levels",
         "{\"x\":" + std::string(513, '[') + std::string(513, ']') + "}",
         "Claude keybindings are not valid JSON: nesting deeper than 512 levels"},
    };
    for (const Case& c : cases) {
        auto plan = plan_claude_bindings(c.input);
        ASSERT_FALSE(plan) << c.desc;
        EXPECT_TRUE(plan.error().starts_with(c.want_prefix)) << c.desc << ": " << plan.error();
    }
}

TEST(ClaudePlan, Conflicts) {
    struct Case {
        const char* desc;
        const char* input;
        std::vector<std::string> want_conflicts;
        std::size_t want_preview_lines;
    };
    const Case cases[] = {
        {"another command in any context",
         R"({"bindings":[{"context":"Transcript","bindings":{"alt+shift+t":"app:exit"}}]})",
         {"alt+shift+t is already bound in Claude context Transcript"},
         4},
        {"a value that is not a string",
         R"({"bindings":[{"context":"Chat","bindings":{"alt+shift+n":null}}]})",
         {"alt+shift+n is already bound in Claude context Chat"},
         4},
        {"no string context",
         R"({"bindings":[{"context":7,"bindings":{"alt+shift+b":"x"}}]})",
         {"alt+shift+b is already bound in Claude context unknown"},
         4},
        {"one line per row, the first block wins",
         R"({"bindings":[{"context":"A","bindings":{"alt+shift+o":"x"}},{"context":"B","bindings":{"alt+shift+o":"y","alt+shift+m":"z"}}]})",
         {"alt+shift+o is already bound in Claude context A",
          "alt+shift+m is already bound in Claude context B"},
         3},
        {"the same command elsewhere is fine, another chord case is another chord",
         R"({"bindings":[{"context":"Global","bindings":{"alt+shift+n":"chat:newline","Alt+Shift+T":"x"}}]})",
         {},
         5},
        {"blocks without an object bindings member are ignored",
         R"({"bindings":[1,"s",{"context":"Chat","bindings":["alt+shift+n"]}]})",
         {},
         5},
    };
    for (const Case& c : cases) {
        auto plan = plan_claude_bindings(c.input);
        ASSERT_TRUE(plan) << c.desc << ": " << plan.error();
        EXPECT_EQ(plan->conflicts, c.want_conflicts) << c.desc;
        EXPECT_EQ(plan->preview.size(), c.want_preview_lines) << c.desc;
        if (!c.want_conflicts.empty()) {
            EXPECT_EQ(plan->content, c.input) << c.desc;
        }
    }
}

TEST(ClaudePlan, PlacementUsesTheFirstMatchingBlock) {
    auto plan = plan_claude_bindings(
        R"({"bindings":[{"context":"Chat"},{"context":"Chat","bindings":{}},{"context":"Chat","bindings":{}}]})");
    ASSERT_TRUE(plan);
    auto document = nlohmann::json::parse(plan->content);
    EXPECT_FALSE(document["bindings"][0].contains("bindings"));
    EXPECT_EQ(document["bindings"][1]["bindings"].size(), 2u);
    EXPECT_TRUE(document["bindings"][2]["bindings"].empty());
    EXPECT_EQ(document["bindings"].size(), 5u); // Global and Task appended
    EXPECT_EQ(document["bindings"][3]["context"], "Global");
    EXPECT_EQ(document["bindings"][4]["context"], "Task");
}

TEST(ClaudePlan, MissingBindingsMemberIsAdded) {
    auto plan = plan_claude_bindings(R"({"other":true})");
    ASSERT_TRUE(plan);
    auto document = nlohmann::json::parse(plan->content);
    EXPECT_EQ(document["other"], true);
    EXPECT_EQ(document["bindings"].size(), 3u);
    EXPECT_FALSE(document.contains("$schema")); // only a created file gets them
}

TEST(ClaudeStrip, RemovesOnlyTheAdapterBindings) {
    auto installed = plan_claude_bindings("");
    ASSERT_TRUE(installed);
    // The user rebinds one chord and adds one of their own after installing.
    auto edited = nlohmann::json::parse(installed->content);
    edited["bindings"][0]["bindings"]["alt+shift+m"] = "chat:submit";
    edited["bindings"][0]["bindings"]["ctrl+e"] = "chat:externalEditor";
    auto stripped = strip_claude_bindings("", edited.dump());
    ASSERT_TRUE(stripped) << stripped.error();
    EXPECT_EQ(*stripped, R"({
  "$docs": "https://code.claude.com/docs/en/keybindings",
  "$schema": "https://www.schemastore.org/claude-code-keybindings.json",
  "bindings": [
    {
      "bindings": {
        "alt+shift+m": "chat:submit",
        "ctrl+e": "chat:externalEditor"
      },
      "context": "Chat"
    },
    {
      "bindings": {},
      "context": "Global"
    },
    {
      "bindings": {},
      "context": "Task"
    }
  ]
})");
}

TEST(ClaudeStrip, KeepsBindingsTheEarlierContentHad) {
    const std::string earlier =
        R"({"bindings":[{"context":"Global","bindings":{"alt+shift+t":"app:toggleTodos"}}]})";
    auto installed = plan_claude_bindings(earlier);
    ASSERT_TRUE(installed);
    auto stripped = strip_claude_bindings(earlier, installed->content);
    ASSERT_TRUE(stripped) << stripped.error();
    auto document = nlohmann::json::parse(*stripped);
    EXPECT_EQ(document["bindings"][0]["bindings"],
              nlohmann::json({{"alt+shift+t", "app:toggleTodos"}}));
    EXPECT_TRUE(document["bindings"][1]["bindings"].empty()); // Chat
    EXPECT_TRUE(document["bindings"][2]["bindings"].empty()); // Task
    // Back to the earlier content, modulo the blocks the adapter created.
    EXPECT_EQ(plan_claude_bindings(*stripped)->content, installed->content);
}

TEST(ClaudeStrip, OnlyExactContextAndCommandAreRemoved) {
    const char* current =
        R"({"bindings":[{"context":"Global","bindings":{"alt+shift+n":"chat:newline"}},{"context":"Chat","bindings":{"alt+shift+n":"chat:newline"}},{"context":"Chat","bindings":{"alt+shift+n":"chat:newline"}}]})";
    auto stripped = strip_claude_bindings("", current);
    ASSERT_TRUE(stripped);
    auto document = nlohmann::json::parse(*stripped);
    EXPECT_EQ(document["bindings"][0]["bindings"].size(), 1u);
    EXPECT_TRUE(document["bindings"][1]["bindings"].empty());
    EXPECT_TRUE(document["bindings"][2]["bindings"].empty());
}

TEST(ClaudeStrip, Refusals) {
    struct Case {
        const char* desc;
        const char* earlier;
        const char* current;
        std::string want_prefix;
    };
    const Case cases[] = {
        {"earlier not JSON", "{", R"({"bindings":[]})",
         "Original Claude keybindings are not valid JSON: "},
        {"current not JSON", "", "", "Claude keybindings are not valid JSON: "},
        {"current root array", "", "[]", "Claude keybindings must be a JSON object"},
        {"current without bindings", "", "{}", "Claude `bindings` must be an array"},
        {"current bindings object", "", R"({"bindings":{}})", "Claude `bindings` must be an array"},
    };
    for (const Case& c : cases) {
        auto stripped = strip_claude_bindings(c.earlier, c.current);
        ASSERT_FALSE(stripped) << c.desc;
        EXPECT_TRUE(stripped.error().starts_with(c.want_prefix))
            << c.desc << ": " << stripped.error();
    }
    // An earlier document that is valid JSON but not an object is simply unused.
    EXPECT_TRUE(strip_claude_bindings("[1]", R"({"bindings":[]})"));
}

TEST(BindingPlan, TerminalHasNoAdapter) {
    EXPECT_THAT(plan_bindings(Profile::Terminal, ""),
                ErrorIs("Terminal uses native bindings and has no adapter"));
    EXPECT_THAT(strip_installed_bindings(Profile::Terminal, "", ""),
                ErrorIs("Terminal uses native bindings and has no adapter"));
    EXPECT_EQ(plan_bindings(Profile::Claude, "")->preview, kAllPreviewLines);
}

} // namespace
} // namespace kestrelon
