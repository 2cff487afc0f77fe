#include "core/text/unicode.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

TEST(Unicode, LettersAndDigitsOfAnyScript) {
    struct Case {
        char32_t code_point;
        bool want;
    };
    const Case cases[] = {
        {U'a', true},     {U'Z', true},      {U'7', true}, {U'-', false},  {U' ', false},
        {U'_', false},    {U'é', true},      {U'ж', true}, {U'中', true},  {U'٣', true},
        {U'Ⅻ', true},     {U'²', true},      {U'ा', true}, {U'。', false}, {U'€', false},
        {0x1F3AE, false}, {0x10FFFF, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_letter_or_digit(c.code_point), c.want)
            << std::hex << static_cast<std::uint32_t>(c.code_point);
}

TEST(Unicode, LowerCase) {
    struct Case {
        const char* input;
        const char* want;
    };
    const Case cases[] = {
        {"ABC def", "abc def"}, {"ÉCOLE", "école"}, {"ΣΟΦΙΑ", "σοφια"},       {"ЖУК", "жук"},
        {"İ", "i\xCC\x87"},     {"Ａ", "ａ"},       {"\xff", "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(to_lower(c.input), c.want) << c.input;
}

TEST(Unicode, TrimAndUtf16Limits) {
    EXPECT_EQ(trim_white_space(" \t a b \xE3\x80\x80"), "a b");
    EXPECT_EQ(trim_white_space("   "), "");
    EXPECT_EQ(first_utf16_units("abc", 2), "ab");
    // U+1F3AE takes two units and is kept only whole.
    EXPECT_EQ(first_utf16_units("ab\xF0\x9F\x8E\xAE", 3), "ab");
    EXPECT_EQ(first_utf16_units("ab\xF0\x9F\x8E\xAE", 4), "ab\xF0\x9F\x8E\xAE");
    EXPECT_EQ(first_utf16_units("é", 511), "é");
}

} // namespace
} // namespace kestrelon
