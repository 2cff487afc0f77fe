#include "core/text/utf8.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

TEST(Utf8, ValidatesWellFormedSequencesOnly) {
    struct Case {
        const char* desc;
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"ascii", "hello", true},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAE", true},
        {"lone continuation", "a\x80", false},
        {"overlong slash", "\xC0\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"truncated", "\xE2\x82", false},
        {"latin-1 byte", "caf\xE9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.desc;
    EXPECT_EQ(check_utf8("ab\xFF").error(), "invalid utf-8 sequence of 1 bytes from index 2");
}

TEST(Utf8, LossyDecodingReplacesEachMaximalSubpart) {
    EXPECT_EQ(decode_utf8_lossy("a\xFF"
                                "b"),
              "a\uFFFD"
              "b");
    EXPECT_EQ(decode_utf8_lossy("\xE2\x82"
                                "x"),
              "\uFFFD"
              "x");
    EXPECT_EQ(decode_utf8_lossy("\xE2\x82\xAC"), "\u20AC");
}

TEST(Utf8, CountsAndCutsByCodePoint) {
    const std::string text = "\u00e9t\u00e9 \U0001F3AE!";
    EXPECT_EQ(count_code_points(text), 6u);
    EXPECT_EQ(first_code_points(text, 3), "\u00e9t\u00e9");
    EXPECT_EQ(first_code_points(text, 99), text);
    std::string out;
    append_utf8(out, 0x1F3AE);
    append_utf8(out, 0xD800);
    EXPECT_EQ(out, "\U0001F3AE\uFFFD");
}

} // namespace
} // namespace kestrelon
