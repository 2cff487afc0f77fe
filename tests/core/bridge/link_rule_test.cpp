#include "core/bridge/link_rule.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kestrelon {
namespace {

struct Case {
    std::string_view desc;
    std::string_view input;
    bool want;
};

TEST(LinkRule, AcceptsWebMailAndPhoneLinksOnly) {
    constexpr Case kCases[] = {
        {"https address", "https://kestrelon.dev/support", true},
        {"http address", "http://localhost:1420", true},
        {"mail link", "mailto:help@kestrelon.dev", true},
        {"phone link", "tel:0123456", true},
        {"underscore is a word character", "https://_host", true},
        {"scheme alone", "https://", false},
        {"no word character after the scheme", "https://-evil", false},
        {"space after the scheme", "mailto: someone", false},
        {"file link", "file:///etc/passwd", false},
        {"javascript link", "javascript:alert(1)", false},
        {"settings deep link", "x-apple.systempreferences:com.apple", false},
        {"upper-case scheme", "HTTPS://kestrelon.dev", false},
        {"scheme without slashes", "https:kestrelon.dev", false},
        {"leading space", " https://kestrelon.dev", false},
        {"empty", "", false},
        {"embedded newline", "https://a\nb", false},
        {"embedded NUL", std::string_view("https://a\0b", 11), false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(is_openable_link(c.input), c.want) << c.desc;
}

} // namespace
} // namespace kestrelon
