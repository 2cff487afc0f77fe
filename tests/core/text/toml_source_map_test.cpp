#include "core/text/toml_source_map.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {
namespace {

std::string_view slice(std::string_view text, TomlSpan span) {
    return text.substr(span.begin, span.end - span.begin);
}

// Statement lines run from their line start through the line break that
// ends them, comments included; the spans are what removals cut out.
TEST(TomlSourceMap, StatementsSpanWholeLines) {
    struct Case {
        const char* desc;
        std::string input;
        std::vector<std::string> want_lines; // every statement line of every section
    };
    const Case cases[] = {
        {"comment and indent", "  a = 1 # one\n\nb = 2", {"  a = 1 # one\n", "b = 2"}},
        {"CRLF", "a = 1\r\n[t]\r\nb = 2\r\n", {"a = 1\r\n", "[t]\r\n", "b = 2\r\n"}},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "a = 1\n",
         {"a = 1\n"}},
        {"multi-line array",
         "a = [\n  1, # c\n  2,\n] # end\nb = 1\n",
         {"a = [\n  1, # c\n  2,\n] # end\n", "b = 1\n"}},
        {"multi-line string with quotes",
         "a = '''\nx''''' \nb = \"\"\"\\\n  \"\"\"\n",
         {"a = '''\nx''''' \n", "b = \"\"\"\\\n  \"\"\"\n"}},
        {"headers", "[ a . b ] # t\n[[c]]\n", {"[ a . b ] # t\n", "[[c]]\n"}},
    };
    for (const Case& c : cases) {
        auto map = map_toml_source(c.input);
        ASSERT_TRUE(map) << c.desc << ": " << map.error();
        std::vector<std::string> lines;
        for (const TomlSection& section : map->sections) {
            if (section.header)
                lines.emplace_back(slice(c.input, section.header->line));
            for (const TomlKeyValue& entry : section.entries)
                lines.emplace_back(slice(c.input, entry.line));
        }
        EXPECT_EQ(lines, c.want_lines) << c.desc;
    }
}

TEST(TomlSourceMap, InlineTablesKnowTheirMembers) {
    const std::string text = "t = { a = 1 , b.c = \"x\", d = { } }\n";
    auto map = map_toml_source(text);
    ASSERT_TRUE(map) << map.error();
    const TomlValue& table = map->sections[0].entries[0].value;
    ASSERT_EQ(table.kind, TomlValue::Kind::inline_table);
    EXPECT_EQ(slice(text, table.span), "{ a = 1 , b.c = \"x\", d = { } }");
    ASSERT_EQ(table.members.size(), 3u);
    EXPECT_EQ(slice(text, table.members[1].line), "b.c = \"x\"");
    EXPECT_EQ(table.members[1].key.segments, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(slice(text, table.members[2].value.span), "{ }");
}

TEST(TomlSourceMap, RefusesWhatItCannotMap) {
    for (const char* text : {"a = ", "[a", "a = \"x", "a = [1 2]", "a = 1 b = 2", "= 1"})
        EXPECT_FALSE(map_toml_source(text)) << text;
    const std::string deep = "a = " + std::string(400, '[') + std::string(400, ']');
    EXPECT_FALSE(map_toml_source(deep));
}

} // namespace
} // namespace kestrelon
