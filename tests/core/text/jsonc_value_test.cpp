#include "core/text/jsonc_value.h"

#include "core/text/jsonc_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace kestrelon {
namespace {

Json value_of(std::string_view text) {
    Result<JsoncDocument> document = JsoncDocument::parse(text);
    EXPECT_TRUE(document) << text << ": " << document.error();
    if (!document || !document->root())
        return Json();
    return jsonc_to_json(*document->root());
}

TEST(JsoncValue, ReadsLenientTextAsPlainJson) {
    struct Case {
        const char* desc;
        std::string text;
        Json want;
    };
    const Case cases[] = {
        {"comments vanish", "[/* a */ 1, // b\n 2]", Json::array({1, 2})},
        {"unquoted names and single quotes", "{key: 'it\\'s', 'q': \"\\\"\"}",
         Json{{"key", "it's"}, {"q", "\""}}},
        {"member order kept", "{b: 1, a: 2}", Json::parse(R"({"b": 1, "a": 2})")},
        {"repeated name: last value at the first place", "{a: 1, b: 2, a: 3}",
         Json::parse(R"({"a": 3, "b": 2})")},
        {"hexadecimal", "[0x1F, -0x10, +0XfF, 0xFFFFFFFFFFFFFFFF, -0x8000000000000000]",
         Json::array({31, -16, 255, std::numeric_limits<std::uint64_t>::max(),
                      std::numeric_limits<std::int64_t>::min()})},
        {"leading plus", "[+1, +2.5, -3e2]", Json::array({1, 2.5, -300.0})},
        {"literals", "[true, false, null]", Json::array({true, false, nullptr})},
        {"escapes", R"(["\n\t\u00e9\ud83c\udfae\/"])", Json::array({"\n\t\u00e9\U0001F3AE/"})},
        {"lone surrogate becomes U+FFFD", R"(["\ud800x"])", Json::array({"\uFFFDx"})},
        {"nested", "{a: [{b: []}, {}]}", Json::parse(R"({"a": [{"b": []}, {}]})")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value_of(c.text), c.want) << c.desc;
}

TEST(JsoncValue, NumbersBeyondIntegerRangeBecomeDoubles) {
    EXPECT_EQ(value_of("0x10000000000000000"), Json(18446744073709551616.0));
    EXPECT_EQ(value_of("-0x8000000000000001"), Json(-9223372036854775809.0));
    EXPECT_EQ(value_of("18446744073709551616"), Json(18446744073709551616.0));
    EXPECT_TRUE(std::isinf(value_of("1e400").get<double>()));
    EXPECT_LT(value_of("-1e400").get<double>(), 0);
}

} // namespace
} // namespace kestrelon
