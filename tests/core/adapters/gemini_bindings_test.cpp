#include "core/adapters/binding_plan.h"

#include "core/text/jsonc_document.h"
#include "core/text/jsonc_value.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kestrelon {
namespace {

const std::vector<std::string> kAllPreview = {
    "alt+shift+n → input.newline",        "alt+shift+t → app.showFullTodos",
    "alt+shift+r → app.showMoreLines",    "alt+shift+b → background.toggleList",
    "alt+shift+d → app.showErrorDetails", "alt+shift+m → app.cycleApprovalMode",
};

std::string golden(const std::string& name) {
    const auto path =
        std::filesystem::path(KESTRELON_SOURCE_DIR) / "tests/data/adapters/gemini" / name;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The root array's elements as plain values.
std::vector<Json> elements_of(const std::string& text) {
    Result<JsoncDocument> document = JsoncDocument::parse(text);
    EXPECT_TRUE(document) << document.error();
    std::vector<Json> values;
    if (document && document->root()) {
        for (const JsoncNode* element : document->root()->nodes())
            values.push_back(jsonc_to_json(*element));
    }
    return values;
}

Json binding(const char* key, const char* command) {
    return {{"command", command}, {"key", key}};
}

TEST(GeminiBindings, PlansTheWholeTableForAMissingOrBlankFile) {
    for (const std::string content : {"", " \n\t\r\n"}) {
        Result<BindingPlan> plan = plan_gemini_bindings(content);
        ASSERT_TRUE(plan) << plan.error();
        EXPECT_EQ(plan->content, golden("fresh.planned.json"));
        EXPECT_EQ(plan->preview, kAllPreview);
        EXPECT_TRUE(plan->conflicts.empty());
        EXPECT_EQ(elements_of(plan->content),
                  (std::vector<Json>{binding("alt+shift+n", "input.newline"),
                                     binding("alt+shift+t", "app.showFullTodos"),
                                     binding("alt+shift+r", "app.showMoreLines"),
                                     binding("alt+shift+b", "background.toggleList"),
                                     binding("alt+shift+d", "app.showErrorDetails"),
                                     binding("alt+shift+m", "app.cycleApprovalMode")}));
    }
}

// The user's text stays as it was; the bindings follow the last element in
// the file's own layout, and stripping gives the file back byte for byte.
TEST(GeminiBindings, PlansIntoExistingFilesAndStripsBackExactly) {
    for (const std::string name : {"commented", "one_line", "with_alt_shift_t"}) {
        const std::string original = golden(name + ".json");
        Result<BindingPlan> plan = plan_gemini_bindings(original);
        ASSERT_TRUE(plan) << name << ": " << plan.error();
        EXPECT_EQ(plan->content, golden(name + ".planned.json")) << name;
        EXPECT_EQ(plan->preview, kAllPreview) << name;
        EXPECT_TRUE(plan->conflicts.empty()) << name;

        Result<std::string> stripped = strip_gemini_bindings(original, plan->content);
        ASSERT_TRUE(stripped) << name << ": " << stripped.error();
        EXPECT_EQ(*stripped, original) << name;
    }
}

TEST(GeminiBindings, ConflictsLeaveTheContentUnchanged) {
    struct Case {
        const char* desc;
        std::string content;
        std::vector<std::string> conflicts;
        std::vector<std::string> preview;
    };
    const auto preview_without = [](std::initializer_list<std::size_t> rows) {
        std::vector<std::string> lines;
        for (std::size_t row = 0; row < kAllPreview.size(); ++row) {
            if (std::find(rows.begin(), rows.end(), row) == rows.end())
                lines.push_back(kAllPreview[row]);
        }
        return lines;
    };
    const Case cases[] = {
        {"alt+shift+r bound to another command",
         "[\n  {\"key\": \"alt+shift+r\", \"command\": \"app.toggleMarkdown\"}\n]",
         {"alt+shift+r is already bound to app.toggleMarkdown in Gemini"},
         preview_without({2})},
        {"one line per row, in table order",
         "[{\"key\": \"alt+shift+b\", \"command\": \"app.suspend\"}, {\"key\": \"alt+shift+n\", "
         "\"command\": "
         "\"app.restart\"}, {\"key\": \"alt+shift+b\", \"command\": \"app.clearScreen\"}]",
         {"alt+shift+n is already bound to app.restart in Gemini",
          "alt+shift+b is already bound to app.suspend in Gemini"},
         preview_without({0, 3})},
        {"a matching element does not excuse another binding of the key",
         "[{\"key\": \"alt+shift+t\", \"command\": \"app.showFullTodos\"},"
         " {\"key\": \"alt+shift+t\", \"command\": \"app.restart\"}]",
         {"alt+shift+t is already bound to app.restart in Gemini"},
         preview_without({1})},
    };
    for (const Case& c : cases) {
        Result<BindingPlan> plan = plan_gemini_bindings(c.content);
        ASSERT_TRUE(plan) << c.desc << ": " << plan.error();
        EXPECT_EQ(plan->conflicts, c.conflicts) << c.desc;
        EXPECT_EQ(plan->preview, c.preview) << c.desc;
        EXPECT_EQ(plan->content, c.content) << c.desc;
    }
}

TEST(GeminiBindings, ComparesKeysAndCommandsExactly) {
    // Alt+Shift+N in capitals is another key; an element equal to a row is not duplicated.
    const std::string content = "[\n  {\"key\": \"Alt+Shift+N\", \"command\": \"input.newline\"},\n"
                                "  {\"command\": \"app.showMoreLines\", \"key\": \"alt+shift+r\", "
                                "\"when\": \"always\"}\n]";
    Result<BindingPlan> plan = plan_gemini_bindings(content);
    ASSERT_TRUE(plan) << plan.error();
    EXPECT_TRUE(plan->conflicts.empty());
    EXPECT_EQ(plan->preview, kAllPreview);
    const std::vector<Json> elements = elements_of(plan->content);
    ASSERT_EQ(elements.size(), 7u);
    EXPECT_EQ(elements[2], binding("alt+shift+n", "input.newline"));
    for (const Json& element : elements)
        EXPECT_NE(element, binding("alt+shift+r", "app.showMoreLines"));

    // Planning over its own result adds nothing.
    Result<BindingPlan> again = plan_gemini_bindings(plan->content);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->content, plan->content);
    EXPECT_EQ(again->preview, kAllPreview);
    EXPECT_TRUE(again->conflicts.empty());
}

// Versions that bound F13-F18 (kitty sends them as ESC[57376u..., which
// Gemini reads as private-use characters) left installs that are outdated,
// not in conflict; stripping takes those elements out too, so repair (strip,
// then plan) gives today's file, and the user's own f13 stays.
TEST(GeminiBindings, TheRetiredFunctionKeysAreRepaired) {
    const std::string earlier_install =
        "[{\"command\": \"input.newline\", \"key\": \"f13\"}, {\"command\": "
        "\"app.showFullTodos\", \"key\": \"f14\"}, {\"command\": \"app.showMoreLines\", "
        "\"key\": \"f15\"}, {\"command\": \"background.toggleList\", \"key\": \"f16\"}, "
        "{\"command\": \"app.showErrorDetails\", \"key\": \"f17\"}, {\"command\": "
        "\"app.cycleApprovalMode\", \"key\": \"f18\"}]";
    Result<BindingPlan> plan = plan_gemini_bindings(earlier_install);
    ASSERT_TRUE(plan) << plan.error();
    EXPECT_TRUE(plan->outdated);
    EXPECT_FALSE(plan->in_place);
    EXPECT_TRUE(plan->conflicts.empty());

    Result<std::string> stripped = strip_gemini_bindings("", earlier_install);
    ASSERT_TRUE(stripped) << stripped.error();
    EXPECT_EQ(*stripped, "[]");
    Result<BindingPlan> repaired = plan_gemini_bindings(*stripped);
    ASSERT_TRUE(repaired) << repaired.error();
    EXPECT_FALSE(repaired->outdated);
    EXPECT_EQ(elements_of(repaired->content), elements_of(golden("fresh.planned.json")));

    const std::string users = "[{\"key\": \"f13\", \"command\": \"input.newline\"}]";
    Result<std::string> kept = strip_gemini_bindings(users, users);
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_EQ(*kept, users);
}

TEST(GeminiBindings, PlanningReportsUnusableFiles) {
    struct Case {
        const char* desc;
        std::string content;
        std::string want;
    };
    const Case cases[] = {
        {"not UTF-8", "[\"\xFF\"]",
         "Gemini keybindings are not UTF-8: invalid utf-8 sequence of 1 bytes from index 2"},
        {"not JSONC", "[{\"key\" \"alt+shift+n\"}]",
         "Gemini keybindings are not valid JSONC: Expected ':' after the property name but found "
         "a string at line 1, column 9"},
        {"unterminated", "[\n  {\"key\": \"f1\",",
         "Gemini keybindings are not valid JSONC: Expected a property name or '}' but found the "
         "end of the input at line 2, column 16"},
        {"root is an object", "{\"key\": \"alt+shift+n\"}",
         "Gemini keybindings must be a JSONC array"},
        {"root is a string", "'alt+shift+n'", "Gemini keybindings must be a JSONC array"},
        {"only a comment", "// nothing here\n", "Gemini keybindings must be a JSONC array"},
    };
    for (const Case& c : cases) {
        Result<BindingPlan> plan = plan_gemini_bindings(c.content);
        ASSERT_FALSE(plan) << c.desc;
        EXPECT_EQ(plan.error(), c.want) << c.desc;
    }
}

TEST(GeminiBindings, StripKeepsUserEditsAndEarlierBindings) {
    // The user rebound alt+shift+r and added bindings after the install.
    Result<std::string> drifted =
        strip_gemini_bindings(golden("commented.json"), golden("drifted.json"));
    ASSERT_TRUE(drifted) << drifted.error();
    EXPECT_EQ(*drifted, golden("drifted.stripped.json"));

    // alt+shift+t was the user's before the install: it stays, the other five go.
    Result<std::string> kept = strip_gemini_bindings(golden("with_alt_shift_t.json"),
                                                     golden("with_alt_shift_t.planned.json"));
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_EQ(*kept, golden("with_alt_shift_t.json"));

    // Without earlier content (or with one that is not an array) all six go.
    for (const std::string earlier : {"", "  \n", "{\"alt+shift+t\": 1}", "// none"}) {
        Result<std::string> all =
            strip_gemini_bindings(earlier, golden("with_alt_shift_t.planned.json"));
        ASSERT_TRUE(all) << all.error();
        EXPECT_EQ(*all, "[]\n") << earlier;
    }
}

TEST(GeminiBindings, StrippingReportsUnusableFiles) {
    struct Case {
        const char* desc;
        std::string earlier;
        std::string current;
        std::string want;
    };
    const Case cases[] = {
        {"earlier not UTF-8", "\xC3", "[]",
         "Original Gemini keybindings are not UTF-8: invalid utf-8 sequence of 1 bytes from "
         "index 0"},
        {"earlier not JSONC", "[,]", "[]",
         "Original Gemini keybindings are not valid JSONC: Expected a value or ']' but found ',' "
         "at line 1, column 2"},
        {"current not UTF-8", "", "[\"\xC3\"]",
         "Gemini keybindings are not UTF-8: invalid utf-8 sequence of 1 bytes from index 2"},
        {"current not JSONC", "", "[1,,]",
         "Gemini keybindings are not valid JSONC: Expected a value or ']' but found ',' at line "
         "1, column 4"},
        {"current empty", "", "", "Gemini keybindings must be a JSONC array"},
        {"current an object", "", "{}", "Gemini keybindings must be a JSONC array"},
    };
    for (const Case& c : cases) {
        Result<std::string> stripped = strip_gemini_bindings(c.earlier, c.current);
        ASSERT_FALSE(stripped) << c.desc;
        EXPECT_EQ(stripped.error(), c.want) << c.desc;
    }
}

// Files Gemini's own loader refuses as a whole (checked against Gemini CLI
// 0.61.0): installing into them would report success while Gemini ignores
// every entry, the adapter's included.
TEST(GeminiBindings, RefusesFilesGeminiWouldIgnore) {
    const std::string prefix = "Gemini would ignore its keybindings file: ";
    struct Case {
        const char* desc;
        std::string content;
        std::string want;
    };
    const Case cases[] = {
        {"unquoted property name", "[{key: \"f1\", \"command\": \"app.restart\"}]",
         prefix + "it is not JSON as Gemini reads it (JSON with comments and trailing commas): "
                  "expected a double-quoted property name at line 1, column 3"},
        {"single quotes", "[{\"key\": 'f1', \"command\": \"app.restart\"}]",
         prefix + "it is not JSON as Gemini reads it (JSON with comments and trailing commas): "
                  "unexpected character ''' at line 1, column 10"},
        {"missing comma", "[{\"key\": \"f1\" \"command\": \"app.restart\"}]",
         prefix + "it is not JSON as Gemini reads it (JSON with comments and trailing commas): "
                  "expected ',' or '}' at line 1, column 15"},
        {"hexadecimal number", "[{\"key\": \"f1\", \"command\": \"app.restart\", \"n\": 0x1}]",
         prefix + "it is not JSON as Gemini reads it (JSON with comments and trailing commas): "
                  "expected ',' or '}' at line 1, column 48"},
        {"command that is a number", "[{\"key\": \"alt+shift+n\", \"command\": 7}]",
         prefix + "element 1 has no string `command`"},
        {"command missing", "[{\"key\": \"alt+shift+m\"}]",
         prefix + "element 1 has no string `command`"},
        {"unknown command", "[{\"key\": \"f1\", \"command\": \"app.fly\"}]",
         prefix + "element 1 names the command \"app.fly\", which Gemini CLI 0.61.0 does not know"},
        {"key that is no string", "[{\"key\": 1, \"command\": \"app.restart\"}]",
         prefix + "element 1 has no string `key`"},
        {"an element that is no object", "[{\"key\": \"f1\", \"command\": \"app.restart\"}, 3]",
         prefix + "element 2 is not an object"},
    };
    for (const Case& c : cases) {
        auto plan = plan_gemini_bindings(c.content);
        ASSERT_FALSE(plan) << c.desc;
        EXPECT_EQ(plan.error(), c.want) << c.desc;
    }
    // What Gemini does read: comments, trailing commas,
    // a leading '-' that removes a default key, members it does not use.
    for (const std::string& accepted :
         {std::string("// mine\n[{\"key\": \"ctrl+l\", \"command\": \"-app.clearScreen\",},]"),
          std::string("/* x */[{\"key\": \"f1\", \"command\": \"app.restart\", "
                      "\"when\": 1.5e3}]")}) {
        auto plan = plan_gemini_bindings(accepted);
        ASSERT_TRUE(plan) << accepted << ": " << plan.error();
        EXPECT_TRUE(plan->conflicts.empty());
    }
    EXPECT_EQ(gemini_commands().size(), 79u);
    EXPECT_EQ(gemini_commands_version(), "0.61.0");
}

} // namespace
} // namespace kestrelon
