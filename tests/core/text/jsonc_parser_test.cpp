#include "core/text/jsonc_document.h"
#include "core/text/jsonc_lexer.h"
#include "core/text/jsonc_parser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace kestrelon {
namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

TEST(JsoncParser, PrintsEveryLeniencyBackByteForByte) {
    struct Case {
        const char* desc;
        std::string text;
        bool has_root;
    };
    const Case cases[] = {
        {"empty text", "", false},
        {"only comments and blank lines", "// one\n\n/* two */\r\n", false},
        {"line and block comments everywhere",
         "// head\n[ /* a */ 1 /* b */, // c\n  2 // d\n] // tail", true},
        {"trailing commas in arrays", "[1, 2,]", true},
        {"trailing commas in objects", "{\"a\": [3,],}", true},
        {"missing commas", "[1 2\n 3 [4] {\"a\":1 \"b\":2}]", true},
        {"unquoted property names", "{key: 1, $dollar_2: 2, _x: 3, null: 4}", true},
        {"single-quoted strings", "['it''s', 'say \"hi\"', 'don\\'t']", true},
        {"hexadecimal and plus-signed numbers", "[0x1F, -0XaB, +1, +0.5e+3, +0x10]", true},
        {"CRLF, lone CR and tabs", "[\r\n\t1,\r\t2\r\n]\r\n", true},
        {"non-ASCII text in strings and comments", "// caf\u00e9 \U0001F3AE\n[\"\u00e9\"]", true},
        {"escapes", R"(["\"\\\/\b\f\n\r\t\u00e9\ud83c\udfae"])", true},
    };
    for (const Case& c : cases) {
        Result<JsoncDocument> document = JsoncDocument::parse(c.text);
        ASSERT_TRUE(document) << c.desc << ": " << document.error();
        EXPECT_EQ(document->print(), c.text) << c.desc;
        EXPECT_EQ(document->root() != nullptr, c.has_root) << c.desc;
    }
}

TEST(JsoncParser, ReportsWhatWentWrongWithLineAndColumn) {
    struct Case {
        const char* desc;
        std::string text;
        std::string want;
    };
    const Case cases[] = {
        {"double comma", "[1,,2]", "Expected a value or ']' but found ',' at line 1, column 4"},
        {"leading comma", "[\n  ,1]", "Expected a value or ']' but found ',' at line 2, column 3"},
        {"unclosed array", "[1,\n2",
         "Expected a value or ']' but found the end of the input at line 2, column 2"},
        {"missing colon", "{\"a\" 1}",
         "Expected ':' after the property name but found a number at line 1, column 6"},
        {"number as property name", "{1: 2}",
         "Expected a property name or '}' but found a number at line 1, column 2"},
        {"unknown word", "[truth]", "Expected a value but found 'truth' at line 1, column 2"},
        {"two roots", "[] []", "Expected the end of the input but found '[' at line 1, column 4"},
        {"unterminated string", "[\"ab\ncd\"]", "Unterminated string at line 1, column 2"},
        {"unterminated block comment", "[1] /* x",
         "Unterminated block comment at line 1, column 5"},
        {"lone slash", "[1] /", "Unexpected character '/' at line 1, column 5"},
        {"control character in a string", "[\"a\tb\"]",
         "Unescaped control character U+0009 in a string at line 1, column 4"},
        {"bad escape", "[\"\\x41\"]", "Invalid escape sequence in a string at line 1, column 3"},
        {"single-quote escape in double quotes", "[\"\\'\"]",
         "Invalid escape sequence in a string at line 1, column 3"},
        {"short \\u escape", "[\"\\u12\"]", "Invalid \\u escape in a string at line 1, column 3"},
        {"leading zero", "[01]", "Invalid number at line 1, column 2"},
        {"bare fraction", "[1.]", "Invalid number at line 1, column 2"},
        {"hexadecimal without digits", "[0x]", "Invalid number at line 1, column 2"},
        {"hexadecimal fraction", "[0x1.5]", "Invalid number at line 1, column 2"},
        {"expression", "[1+2]", "Invalid number at line 1, column 2"},
        {"infinity", "[-Infinity]", "Invalid number at line 1, column 2"},
        {"byte order mark", "\xEF\xBB\xBF[]", "Unexpected character U+FEFF at line 1, column 1"},
        {"column counts code points", "[\"\u00e9\u00e9\", x]",
         "Expected a value but found 'x' at line 1, column 8"},
        {"CRLF counts as one line break", "[\r\n1\r\n,,]",
         "Expected a value or ']' but found ',' at line 3, column 2"},
        {"invalid UTF-8", "[\"a\xFF\"]", "Invalid UTF-8 at line 1, column 4"},
    };
    for (const Case& c : cases) {
        Result<JsoncDocument> document = JsoncDocument::parse(c.text);
        ASSERT_FALSE(document) << c.desc;
        EXPECT_EQ(document.error(), c.want) << c.desc;
    }
}

TEST(JsoncParser, RejectsNestingBeyondTheLimitWithoutExhaustingTheStack) {
    const std::string deep_enough(kJsoncMaxDepth, '[');
    const std::string closed = deep_enough + std::string(kJsoncMaxDepth, ']');
    Result<JsoncDocument> fine = JsoncDocument::parse(closed);
    ASSERT_TRUE(fine) << fine.error();
    EXPECT_EQ(fine->print(), closed);

    const std::string too_deep(100000, '[');
    Result<JsoncDocument> refused = JsoncDocument::parse(too_deep);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Values are nested more than 512 levels deep at line 1, column 513");
}

TEST(JsoncLexer, SplitsTriviaFromValues) {
    Result<std::vector<JsoncLexeme>> lexemes = lex_jsonc("[ // c\r\n'a',+0x1F]");
    ASSERT_TRUE(lexemes) << lexemes.error();
    using K = JsoncTokenKind;
    const std::vector<std::pair<K, std::string>> want = {
        {K::OpenBracket, "["}, {K::Whitespace, " "},   {K::LineComment, "// c"},
        {K::Newline, "\r\n"},  {K::String, "'a'"},     {K::Comma, ","},
        {K::Number, "+0x1F"},  {K::CloseBracket, "]"},
    };
    ASSERT_EQ(lexemes->size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ((*lexemes)[i].token.kind, want[i].first) << i;
        EXPECT_EQ((*lexemes)[i].token.text, want[i].second) << i;
    }
    EXPECT_EQ((*lexemes)[6].offset, 12u);
}

// JSONTestSuite: every y_ file must parse and print back unchanged; an n_ file
// may be accepted only where one of the leniencies explains it.
TEST(JsoncParser, ConformanceCorpus) {
    const std::map<std::string, std::string> accepted_invalid = {
        {"n_array_1_true_without_comma.json", "missing comma"},
        {"n_array_extra_comma.json", "trailing comma"},
        {"n_array_inner_array_no_comma.json", "missing comma"},
        {"n_array_number_and_comma.json", "trailing comma"},
        {"n_number_+1.json", "leading plus sign"},
        {"n_number_hex_1_digit.json", "hexadecimal number"},
        {"n_number_hex_2_digits.json", "hexadecimal number"},
        {"n_object_key_with_single_quotes.json", "unquoted name, single-quoted string"},
        {"n_object_repeated_null_null.json", "unquoted property names (any word)"},
        {"n_object_single_quote.json", "single-quoted string"},
        {"n_object_trailing_comma.json", "trailing comma"},
        {"n_object_trailing_comment.json", "block comment"},
        {"n_object_trailing_comment_slash_open.json", "line comment"},
        {"n_object_unquoted_key.json", "unquoted property name"},
        {"n_string_single_quote.json", "single-quoted string"},
        {"n_structure_object_with_comment.json", "block comment"},
        // White space alone is a document without a root value; the planners
        // then report that the root is not an array.
        {"n_single_space.json", "no root value"},
        {"n_structure_no_data.json", "no root value"},
    };
    const std::filesystem::path corpus = std::filesystem::path(KESTRELON_SOURCE_DIR) /
                                         "tests/data/conformance/json-test-suite/test_parsing";
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    std::size_t valid_files = 0;
    std::set<std::string> accepted;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string name = entry.path().filename().string();
        const std::string text = read_file(entry.path());
        Result<JsoncDocument> document = JsoncDocument::parse(text);
        if (name.starts_with("y_")) {
            ++valid_files;
            ASSERT_TRUE(document) << name << ": " << document.error();
            EXPECT_EQ(document->print(), text) << name;
        } else if (name.starts_with("n_") && document) {
            accepted.insert(name);
            EXPECT_TRUE(accepted_invalid.contains(name)) << name << " should be rejected";
            EXPECT_EQ(document->print(), text) << name;
        }
    }
    EXPECT_GT(valid_files, 90u);
    for (const auto& [name, reason] : accepted_invalid)
        EXPECT_TRUE(accepted.contains(name)) << name << " (" << reason << ") should be accepted";
}

} // namespace
} // namespace kestrelon
