#include "core/text/toml_document.h"
#include "tests/support/result_matchers.h"

#include <gtest/gtest.h>
#include <toml++/toml.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kestrelon {
namespace {

using testing::IsOk;

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<fs::path> corpus_files(const char* kind) {
    std::vector<fs::path> files;
    const fs::path root =
        fs::path(KESTRELON_SOURCE_DIR) / "tests/data/conformance/toml-test" / kind;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().extension() == ".toml")
            files.push_back(entry.path());
    std::ranges::sort(files);
    return files;
}

TomlDocument parse_or_die(std::string text) {
    auto document = TomlDocument::parse(std::move(text));
    EXPECT_THAT(document, IsOk());
    // value() throws, which fails the test, when the text did not parse.
    return std::move(document).value();
}

std::string find_string(const TomlDocument& document, std::vector<std::string> path) {
    const TomlNode* node = document.find(path);
    if (!node)
        return "<missing>";
    if (node->kind != TomlNode::Kind::string)
        return "<not a string>";
    return node->value->string;
}

TEST(TomlDocument, DecodesKeysAndStrings) {
    struct Case {
        const char* desc;
        std::string input;
        std::vector<std::string> path;
        std::string want;
    };
    const Case cases[] = {
        {"bare", "a = \"x\"", {"a"}, "x"},
        {"escapes", R"(a = "q\"\\\t\u00e9\U0001F600")", {"a"}, "q\"\\\t\xC3\xA9\xF0\x9F\x98\x80"},
        {"literal", R"(a = 'C:\path')", {"a"}, "C:\\path"},
        {"quoted keys", "\"a b\".'c.d'.\"\\u0065\" = \"x\"", {"a b", "c.d", "e"}, "x"},
        {"spaced dots", "a . b\t. c = \"x\"", {"a", "b", "c"}, "x"},
        {"multi-line basic", "a = \"\"\"\nl1\n  l2 \\\n   l3\"\"\"", {"a"}, "l1\n  l2 l3"},
        {"multi-line quotes before the end", "a = \"\"\"x\"\"\"\"\"", {"a"}, "x\"\""},
        {"multi-line CRLF reads as LF", "a = \"\"\"\r\nx\r\ny\"\"\"\r\n", {"a"}, "x\ny"},
        {"multi-line literal", "a = '''\n'x'\\n'''", {"a"}, "'x'\\n"},
        {"inline member", "t = { a.b = \"x\", c = [1, { d = 2 }] }", {"t", "a", "b"}, "x"},
        {"header then key", "[t . 'u']\nk = \"x\" # c", {"t", "u", "k"}, "x"},
        {"array of tables: last element",
         "[[t]]\nk = \"a\"\n[[t]]\n[t.s]\nk = \"b\"",
         {"t"},
         "<not a string>"},
        {"date with a space is one value", "d = 1979-05-27 07:32:00Z\ne = \"x\"", {"e"}, "x"},
        {"missing level", "[t]\nk = 1", {"t", "u", "k"}, "<missing>"},
        {"through a value", "t = 1", {"t", "k"}, "<missing>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_string(parse_or_die(c.input), c.path), c.want) << c.desc;
}

TEST(TomlDocument, KnowsHowEachTableWasWritten) {
    const TomlDocument document = parse_or_die("a.b.c = 1\n"
                                               "i = { j = { k = 1 } }\n"
                                               "[x.y.z]\n"
                                               "[x]\n"
                                               "[p.q]\n");
    struct Case {
        std::vector<std::string> path;
        TomlTable::Origin want;
    };
    const Case cases[] = {
        {{"a"}, TomlTable::Origin::dotted},
        {{"a", "b"}, TomlTable::Origin::dotted},
        {{"i", "j"}, TomlTable::Origin::inline_literal},
        {{"x"}, TomlTable::Origin::header},
        {{"x", "y"}, TomlTable::Origin::implicit},
        {{"x", "y", "z"}, TomlTable::Origin::header},
        {{"p"}, TomlTable::Origin::implicit},
    };
    for (const Case& c : cases) {
        const TomlTable* table = document.find_table(c.path);
        ASSERT_TRUE(table) << join_toml_path(c.path);
        EXPECT_EQ(table->origin, c.want) << join_toml_path(c.path);
    }
    EXPECT_EQ(document.find_table(std::vector<std::string>{"a", "b"})->prefix,
              (std::vector<std::string>{"a", "b"}));
    std::vector<std::string> order;
    for (const auto& [name, node] : document.root().entries)
        order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "i", "x", "p"}));
}

TEST(TomlDocument, ReportsParseErrorsWithLineAndColumn) {
    auto document = TomlDocument::parse("a = 1\nb = ?\n");
    ASSERT_FALSE(document);
    EXPECT_TRUE(document.error().starts_with("TOML parse error at line 2, column 5\n  |\n"
                                             "2 | b = ?\n  |     ^\n"))
        << document.error();
}

// Compares the tables built from the source map with toml++'s reading.
void expect_same_tables(const TomlTable& ours, const toml::table& theirs,
                        const std::string& where) {
    EXPECT_EQ(ours.entries.size(), theirs.size()) << where;
    for (const auto& [name, node] : ours.entries) {
        const std::string path = where + "." + name;
        const toml::node* other = theirs.get(name);
        ASSERT_TRUE(other) << path;
        switch (node.kind) {
        case TomlNode::Kind::table:
            ASSERT_TRUE(other->is_table()) << path;
            expect_same_tables(*node.table, *other->as_table(), path);
            break;
        case TomlNode::Kind::array_of_tables: {
            ASSERT_TRUE(other->is_array_of_tables()) << path;
            const toml::array& array = *other->as_array();
            ASSERT_EQ(node.tables.size(), array.size()) << path;
            for (std::size_t i = 0; i < array.size(); ++i)
                expect_same_tables(*node.tables[i], *array.get(i)->as_table(), path);
            break;
        }
        case TomlNode::Kind::string:
            ASSERT_TRUE(other->is_string()) << path;
            EXPECT_EQ(node.value->string, other->value<std::string>().value_or("")) << path;
            break;
        case TomlNode::Kind::array: {
            ASSERT_TRUE(other->is_array()) << path;
            const toml::array& array = *other->as_array();
            ASSERT_EQ(node.value->elements.size(), array.size()) << path;
            for (std::size_t i = 0; i < array.size(); ++i) {
                if (node.value->elements[i].kind != TomlValue::Kind::string)
                    continue;
                EXPECT_EQ(node.value->elements[i].string,
                          array.get(i)->value<std::string>().value_or("<not a string>"))
                    << path;
            }
            break;
        }
        case TomlNode::Kind::other:
            EXPECT_FALSE(other->is_table() || other->is_array() || other->is_string()) << path;
            break;
        }
    }
}

TEST(TomlDocument, ReadsTheValidCorpusAsTomlPlusPlusDoes) {
    const auto files = corpus_files("valid");
    ASSERT_GT(files.size(), 100u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string text = read_bytes(file);
        auto document = TomlDocument::parse(text);
        ASSERT_TRUE(document) << document.error();
        const toml::table theirs = toml::parse(text);
        expect_same_tables(document->root(), theirs, "");
    }
}

TEST(TomlDocument, RefusesTheInvalidCorpus) {
    const auto files = corpus_files("invalid");
    ASSERT_GT(files.size(), 100u);
    for (const fs::path& file : files)
        EXPECT_FALSE(TomlDocument::parse(read_bytes(file))) << file;
}

} // namespace
} // namespace kestrelon
