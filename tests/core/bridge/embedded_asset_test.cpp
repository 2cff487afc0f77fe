#include "core/bridge/embedded_asset.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace kestrelon {
namespace {

constexpr std::array kAssets{
    EmbeddedAsset{"/index.html", {}, 10},
    EmbeddedAsset{"/assets/index-3f2a.js", {}, 20},
    EmbeddedAsset{"/favicon.svg", {}, 30},
};

struct Case {
    std::string_view desc;
    std::string_view input;
    std::string_view want; // empty: nothing found
};

TEST(EmbeddedAsset, FindsRequestPathsInTheTable) {
    constexpr Case kCases[] = {
        {"root means the page", "/", "/index.html"},
        {"empty path means the page", "", "/index.html"},
        {"exact path", "/assets/index-3f2a.js", "/assets/index-3f2a.js"},
        {"query dropped", "/favicon.svg?v=2", "/favicon.svg"},
        {"fragment dropped", "/index.html#top", "/index.html"},
        {"query on the root", "/?debug", "/index.html"},
        {"unknown file", "/missing.js", ""},
        {"climbing out", "/assets/../index.html", ""},
        {"relative path", "index.html", ""},
        {"case differs", "/INDEX.HTML", ""},
        {"folder only", "/assets/", ""},
    };
    for (const Case& c : kCases) {
        const EmbeddedAsset* found = find_asset(kAssets, c.input);
        if (c.want.empty()) {
            EXPECT_EQ(found, nullptr) << c.desc;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.desc;
        EXPECT_EQ(found->path, c.want) << c.desc;
    }
}

TEST(EmbeddedAsset, EmptyTableFindsNothing) {
    EXPECT_EQ(find_asset({}, "/"), nullptr);
}

} // namespace
} // namespace kestrelon
