#include "core/text/toml_edit.h"
#include "tests/support/result_matchers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrelon {
namespace {

using testing::IsOk;

const std::vector<std::string> kNewline{"tui", "keymap", "editor", "insert_newline"};

TomlDocument parse_or_die(std::string text) {
    auto document = TomlDocument::parse(std::move(text));
    EXPECT_THAT(document, IsOk());
    // value() throws, which fails the test, when the text did not parse.
    return std::move(document).value();
}

// Inserts path = "f13", checks the result is valid TOML with the entry, then
// removes the entry again and expects the original bytes back.
std::string insert_and_check_round_trip(const std::string& input,
                                        const std::vector<std::string>& path) {
    TomlDocument document = parse_or_die(input);
    auto edit = plan_string_insertion(document, path, "f13");
    if (!edit)
        return "error: " + edit.error();
    const std::string output = apply_toml_edit(input, *edit);
    auto edited = TomlDocument::parse(output);
    if (!edited)
        return "invalid: " + edited.error();
    const TomlNode* node = edited->find(path);
    EXPECT_TRUE(node && node->kind == TomlNode::Kind::string && node->value->string == "f13")
        << output;
    // The first level that did not exist before is the one written.
    std::size_t created = 1;
    while (document.find(std::span(path).first(created)))
        ++created;
    const TomlNode* written = edited->find(std::span(path).first(created));
    const bool new_header = document.source().sections.size() < edited->source().sections.size();
    if (written && !new_header) {
        EXPECT_EQ(apply_toml_edit(output, plan_entry_removal(*edited, written->site)), input);
    }
    return output;
}

TEST(TomlEdit, InsertsInTheFormOfTheExistingLevels) {
    struct Case {
        const char* desc;
        std::string input;
        std::string want;
    };
    const Case cases[] = {
        {"empty document", "", "tui = { keymap = { editor = { insert_newline = \"f13\" } } }\n"},
        {"root keys, then a header", "model = \"o3\"\n\n[history]\nmax = 1\n",
         "model = \"o3\"\ntui = { keymap = { editor = { insert_newline = \"f13\" } } }\n\n"
         "[history]\nmax = 1\n"},
        {"no root keys: above the first header and its comments",
         "# Codex\n\n# history settings\n[history]\nmax = 1\n",
         "# Codex\n\ntui = { keymap = { editor = { insert_newline = \"f13\" } } }\n"
         "# history settings\n[history]\nmax = 1\n"},
        {"no line break at the end", "model = \"o3\"",
         "model = \"o3\"\ntui = { keymap = { editor = { insert_newline = \"f13\" } } }"},
        {"only a comment without line break", "# nothing",
         "# nothing\ntui = { keymap = { editor = { insert_newline = \"f13\" } } }"},
        {"section of the context", "[tui.keymap.editor]\n  other = \"x\" # mine\n\n[b]\n",
         "[tui.keymap.editor]\n  other = \"x\" # mine\n  insert_newline = \"f13\"\n\n[b]\n"},
        {"empty section of a parent", "[tui]\n[b]\n",
         "[tui]\nkeymap = { editor = { insert_newline = \"f13\" } }\n[b]\n"},
        {"dotted keys in the root", "tui.keymap.global.x = \"f1\"\n[b]\n",
         "tui.keymap.global.x = \"f1\"\ntui.keymap.editor = { insert_newline = \"f13\" }\n[b]\n"},
        {"dotted keys in a section", "[tui]\nkeymap.global.x = \"f1\"\n",
         "[tui]\nkeymap.global.x = \"f1\"\nkeymap.editor = { insert_newline = \"f13\" }\n"},
        {"inline table with members", "tui = { keymap = { editor = { a = \"b\" } } }\n",
         "tui = { keymap = { editor = { a = \"b\", insert_newline = \"f13\" } } }\n"},
        {"empty inline table", "tui = {}\n",
         "tui = {keymap = { editor = { insert_newline = \"f13\" } }}\n"},
        {"empty spaced inline table", "tui = { }\n",
         "tui = { keymap = { editor = { insert_newline = \"f13\" } } }\n"},
        {"dotted keys inside an inline table", "tui = { keymap.global.x = \"f1\" }\n",
         "tui = { keymap.global.x = \"f1\", keymap.editor = { insert_newline = \"f13\" } }\n"},
        {"table named only by a sub-table header",
         "[tui.keymap.global]\nx = \"f1\"\n\n[tui.other]\ny = 1\n\n[b]\n",
         "[tui.keymap.global]\nx = \"f1\"\n[tui.keymap]\neditor = { insert_newline = \"f13\" }\n"
         "\n[tui.other]\ny = 1\n\n[b]\n"},
        {"CRLF line breaks", "a = 1\r\n[b]\r\n",
         "a = 1\r\ntui = { keymap = { editor = { insert_newline = \"f13\" } } }\r\n[b]\r\n"},
        {"byte order mark", "\xEF\xBB\xBF[b]\n",
         "\xEF\xBB\xBFtui = { keymap = { editor = { insert_newline = \"f13\" } } }\n[b]\n"},
        {"quoted keys name the same tables", "[\"tui\".'keymap'.\"edi\\u0074or\"]\n",
         "[\"tui\".'keymap'.\"edi\\u0074or\"]\ninsert_newline = \"f13\"\n"},
        {"multi-line value before", "[tui.keymap.editor]\na = [\n  \"x\", # c\n]\n",
         "[tui.keymap.editor]\na = [\n  \"x\", # c\n]\ninsert_newline = \"f13\"\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(insert_and_check_round_trip(c.input, kNewline), c.want) << c.desc;
}

TEST(TomlEdit, RefusesLevelsThatAreNoTables) {
    struct Case {
        const char* desc;
        std::string input;
        std::string want;
    };
    const Case cases[] = {
        {"string", "tui = \"x\"\n", "error: `tui` is not a table"},
        {"array of tables", "[[tui.keymap]]\na = 1\n", "error: `tui.keymap` is an array of tables"},
        {"array of inline tables", "[tui]\nkeymap = [{ editor = {} }]\n",
         "error: `tui.keymap` is not a table"},
        {"integer context", "tui.keymap.editor = 3\n", "error: `tui.keymap.editor` is not a table"},
        {"already set", "tui.keymap.editor.insert_newline = 3\n",
         "error: `tui.keymap.editor.insert_newline` is already set"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(insert_and_check_round_trip(c.input, kNewline), c.want) << c.desc;
}

TEST(TomlEdit, RemovesInlineMembersWithTheirComma) {
    struct Case {
        const char* desc;
        std::string input;
        std::string want;
    };
    const Case cases[] = {
        {"first", "t = { x = 1, a = 2, b = 3 }\n", "t = { a = 2, b = 3 }\n"},
        {"middle", "t = { a = 2, x = 1, b = 3 }\n", "t = { a = 2, b = 3 }\n"},
        {"last", "t = { a = 2, b = 3 , x = 1 }\n", "t = { a = 2, b = 3 }\n"},
        {"only", "t = {  x = 1 }\n", "t = { }\n"},
        {"nested table", "t = { a = 2, x = { y = 1 } }\n", "t = { a = 2 }\n"},
    };
    for (const Case& c : cases) {
        TomlDocument document = parse_or_die(c.input);
        const TomlNode* node = document.find(std::vector<std::string>{"t", "x"});
        ASSERT_TRUE(node) << c.desc;
        EXPECT_EQ(apply_toml_edit(c.input, plan_entry_removal(document, node->site)), c.want)
            << c.desc;
    }
}

TEST(TomlEdit, RemovesWholeLines) {
    struct Case {
        const char* desc;
        std::string input;
        std::string want;
    };
    const Case cases[] = {
        {"with comment and indent", "[t]\n  x = 1 # note\ny = 2\n", "[t]\ny = 2\n"},
        {"last line without break", "[t]\ny = 2\nx = 1", "[t]\ny = 2"},
        {"CRLF without break", "[t]\r\ny = 2\r\nx = 1", "[t]\r\ny = 2"},
        {"multi-line string", "[t]\nx = \"\"\"\na\nb\"\"\"\ny = 2\n", "[t]\ny = 2\n"},
    };
    for (const Case& c : cases) {
        TomlDocument document = parse_or_die(c.input);
        const TomlNode* node = document.find(std::vector<std::string>{"t", "x"});
        ASSERT_TRUE(node) << c.desc;
        EXPECT_EQ(apply_toml_edit(c.input, plan_entry_removal(document, node->site)), c.want)
            << c.desc;
    }
}

TEST(TomlEdit, RendersKeysAndStrings) {
    EXPECT_EQ(render_toml_key("insert_newline"), "insert_newline");
    EXPECT_EQ(render_toml_key("a b"), "\"a b\"");
    EXPECT_EQ(render_toml_key(""), "\"\"");
    EXPECT_EQ(render_toml_string("q\"\\\n\x01\x7F"), "\"q\\\"\\\\\\n\\u0001\\u007F\"");
}

} // namespace
} // namespace kestrelon
