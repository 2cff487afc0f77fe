#include "core/bridge/mime_types.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kestrelon {
namespace {

struct Case {
    std::string_view desc;
    std::string_view input;
    std::string_view want;
};

TEST(MimeTypes, ServesTheUiBuildWithItsTypes) {
    constexpr Case kCases[] = {
        {"page", "/index.html", "text/html"},
        {"module script", "/assets/index-3f2a.js", "text/javascript"},
        {"stylesheet", "/assets/index-9c1d.css", "text/css"},
        {"favicon", "/favicon.svg", "image/svg+xml"},
        {"font", "/assets/poppins.woff2", "font/woff2"},
        {"upper-case extension", "/LOGO.PNG", "image/png"},
        {"dot in a folder name only", "/assets.v2/readme", "application/octet-stream"},
        {"no extension", "/LICENSE", "application/octet-stream"},
        {"unknown extension", "/data.bin", "application/octet-stream"},
        {"trailing dot", "/index.", "application/octet-stream"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(mime_type_for(c.input), c.want) << c.desc;
}

} // namespace
} // namespace kestrelon
