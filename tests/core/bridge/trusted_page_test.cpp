#include "core/bridge/trusted_page.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace kestrelon {
namespace {

struct Case {
    std::string_view desc;
    std::string_view input;
    bool want;
};

TEST(TrustedPage, OnlyTheAppsOwnOrigins) {
    constexpr std::array<std::string_view, 2> kOrigins{"kestrelon://localhost",
                                                       "http://localhost:1420"};
    constexpr Case kCases[] = {
        {"embedded page", "kestrelon://localhost/index.html", true},
        {"embedded root", "kestrelon://localhost/", true},
        {"origin alone", "kestrelon://localhost", true},
        {"dev server", "http://localhost:1420/", true},
        {"dev server with query", "http://localhost:1420?x=1", true},
        {"longer host", "kestrelon://localhost.evil.com/", false},
        {"other port", "http://localhost:14200/", false},
        {"user info trick", "kestrelon://localhost@evil.com/", false},
        {"web page", "https://example.com/", false},
        {"blank page", "about:blank", false},
        {"empty", "", false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(is_trusted_page(c.input, kOrigins), c.want) << c.desc;
}

} // namespace
} // namespace kestrelon
