#include "core/text/jsonc_array_edit.h"

#include "core/text/jsonc_value.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

const Json kBinding = {{"command", "run"}, {"key", "f1"}};

// Appends `value` to the document's root array and prints the result.
std::string appended(const std::string& text, const Json& value = kBinding) {
    Result<JsoncDocument> document = JsoncDocument::parse(text);
    EXPECT_TRUE(document) << document.error();
    if (!document)
        return "";
    Status status = append_array_element(*document, *document->root(), value);
    EXPECT_TRUE(status) << status.error();
    return document->print();
}

std::string removed(const std::string& text, std::size_t index) {
    Result<JsoncDocument> document = JsoncDocument::parse(text);
    EXPECT_TRUE(document) << document.error();
    if (!document)
        return "";
    Status status = remove_array_element(*document->root(), index);
    EXPECT_TRUE(status) << status.error();
    return document->print();
}

TEST(JsoncArrayEdit, AppendFollowsTheArraysLayout) {
    struct Case {
        const char* desc;
        std::string text;
        std::string want;
    };
    const Case cases[] = {
        {"empty array", "[]", "[\n  {\n    \"command\": \"run\",\n    \"key\": \"f1\"\n  }\n]"},
        {"empty array with white space", "[ \n ]",
         "[\n  {\n    \"command\": \"run\",\n    \"key\": \"f1\"\n  }\n]"},
        {"empty array with a comment", "[\n  // none yet\n]\n",
         "[\n  // none yet\n  {\n    \"command\": \"run\",\n    \"key\": \"f1\"\n  }\n]\n"},
        {"one per line, four spaces, comment after the last",
         "[\n    {\n        \"key\": \"a\"\n    } // mine\n]",
         "[\n    {\n        \"key\": \"a\"\n    }, // mine\n    {\n        \"command\": \"run\",\n"
         "        \"key\": \"f1\"\n    }\n]"},
        {"one-line objects one per line", "[\n\t{\"key\": \"a\"},\n\t{ \"key\": \"b\" }\n]\n",
         "[\n\t{\"key\": \"a\"},\n\t{ \"key\": \"b\" },\n\t{ \"command\": \"run\", \"key\": \"f1\" "
         "}\n]\n"},
        {"trailing comma kept", "[\n  1,\n]",
         "[\n  1,\n  {\n    \"command\": \"run\",\n    \"key\": \"f1\"\n  },\n]"},
        {"CRLF line breaks", "[\r\n  1\r\n]",
         "[\r\n  1,\r\n  {\r\n    \"command\": \"run\",\r\n    \"key\": \"f1\"\r\n  }\r\n]"},
        {"array on one line", "[1, 2]", "[1, 2, { \"command\": \"run\", \"key\": \"f1\" }]"},
        {"compact array on one line", "[{\"key\":\"a\"},{\"key\":\"b\"}]",
         "[{\"key\":\"a\"},{\"key\":\"b\"},{\"command\": \"run\", \"key\": \"f1\"}]"},
        {"one line with trailing comma and padding", "[ 1, ]",
         "[ 1, { \"command\": \"run\", \"key\": \"f1\" }, ]"},
        {"closing bracket on the last line", "[\n  1,\n  2]",
         "[\n  1,\n  2,\n  {\n    \"command\": \"run\",\n    \"key\": \"f1\"\n  }]"},
        {"missing comma before the last", "[\n  1\n  2\n]",
         "[\n  1\n  2,\n  {\n    \"command\": \"run\",\n    \"key\": \"f1\"\n  }\n]"},
        {"comments around stay", "// head\n[\n  1 /* one */\n  // end\n] // tail",
         "// head\n[\n  1, /* one */\n  {\n    \"command\": \"run\",\n    \"key\": \"f1\"\n  }\n"
         "  // end\n] // tail"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(appended(c.text), c.want) << c.desc;
}

TEST(JsoncArrayEdit, AppendIndentsANestedArrayFromItsOwnLine) {
    Result<JsoncDocument> document = JsoncDocument::parse("{\n  \"list\": []\n}");
    ASSERT_TRUE(document) << document.error();
    JsoncNode& list = *document->root()->nodes().front()->nodes().front();
    ASSERT_TRUE(append_array_element(*document, list, Json::array({1, "x"})));
    EXPECT_EQ(document->print(), "{\n  \"list\": [\n    [\n      1,\n      \"x\"\n    ]\n  ]\n}");
    EXPECT_FALSE(append_array_element(*document, *document->root(), 1));
}

TEST(JsoncArrayEdit, RemoveTakesTheElementAndItsCommaOut) {
    struct Case {
        const char* desc;
        std::string text;
        std::size_t index;
        std::string want;
    };
    const Case cases[] = {
        {"first of several lines", "[\n  1,\n  2,\n  3\n]", 0, "[\n  2,\n  3\n]"},
        {"middle, its trailing comment goes with it", "[\n  1,\n  2, // two\n  3\n]", 1,
         "[\n  1,\n  3\n]"},
        {"last: the comma before it goes", "[\n  1, // one\n  2\n]", 1, "[\n  1 // one\n]"},
        {"last with its own comma keeps the style", "[\n  1,\n  2,\n]", 1, "[\n  1,\n]"},
        {"comment lines above stay", "[\n  1,\n  // about two\n  2\n]", 1,
         "[\n  1\n  // about two\n]"},
        {"multi-line element", "[\n  {\n    \"a\": 1\n  },\n  2\n]", 0, "[\n  2\n]"},
        {"inline first", "[1, 2, 3]", 0, "[2, 3]"},
        {"inline middle", "[1, 2, 3]", 1, "[1, 3]"},
        {"inline last", "[1, 2, 3]", 2, "[1, 2]"},
        {"inline compact", "[1,2,3]", 1, "[1,3]"},
        {"inline with comments", "[1, /* c */ 2]", 1, "[1 /* c */]"},
        {"only element", "[\n  1\n]", 0, "[]"},
        {"only element inline", "[ 1 ]", 0, "[]"},
        {"only element with a comment inside", "[\n  1 // x\n  // y\n]", 0, "[\n  // y\n]"},
        {"first on the bracket's line", "[ 1,\n  2\n]", 0, "[\n  2\n]"},
        {"starts a line it shares", "[\n  1,\n  2, 3\n]", 1, "[\n  1, 3\n]"},
        {"missing commas", "[1 2 3]", 1, "[1 3]"},
        {"missing comma, neighbours kept apart", "[true 2,3]", 1, "[true 3]"},
        {"missing comma, no space to spare", "[true\"b\",3]", 1, "[true 3]"},
        {"last after a line comment keeps the line break", "[\n  1, // one\n  2]", 1,
         "[\n  1 // one\n]"},
        {"CRLF", "[\r\n  1,\r\n  2\r\n]\r\n", 0, "[\r\n  2\r\n]\r\n"},
    };
    for (const Case& c : cases) {
        const std::string result = removed(c.text, c.index);
        EXPECT_EQ(result, c.want) << c.desc;
        EXPECT_TRUE(JsoncDocument::parse(result)) << c.desc;
    }
}

TEST(JsoncArrayEdit, RemoveRefusesAMissingElement) {
    Result<JsoncDocument> document = JsoncDocument::parse("[1]");
    ASSERT_TRUE(document);
    Status status = remove_array_element(*document->root(), 1);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "The array has no element 1");
}

// Removing what was appended gives the text back byte for byte.
TEST(JsoncArrayEdit, RemovingAppendedElementsRestoresTheText) {
    const std::string layouts[] = {
        "[]",
        "[\n  1\n]\n",
        "[\n  1,\n]",
        "// c\n[\n    {\"a\": 1}, // one\n    2 /* two */\n    // end\n]",
        "[1, 2]",
        "[1,2,]",
        "[ 1, ]",
        "[\n  1,\n  2]",
        "[\r\n\t1\r\n]",
        "[\n  1 /* x */]",
        "[1\n]",
        // Mixed line breaks, missing commas and odd spacing, as the fuzzer found them.
        "[\r2\t{ \"key\": \"f74\" }\r[\r\n\t{}\r\n]\r\n]\r\n",
        "[1,38888 \"key\", ]",
        "[1,\r\r 3 244444, ]",
    };
    for (const std::string& text : layouts) {
        Result<JsoncDocument> document = JsoncDocument::parse(text);
        ASSERT_TRUE(document) << text;
        JsoncNode& array = *document->root();
        const std::size_t before = array.nodes().size();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(append_array_element(*document, array, kBinding));
        ASSERT_TRUE(JsoncDocument::parse(document->print())) << document->print();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(remove_array_element(array, before));
        EXPECT_EQ(document->print(), text);
    }
}

} // namespace
} // namespace kestrelon
