#include "core/bridge/support_frame.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {
namespace {

struct Case {
    std::string_view desc;
    std::optional<Json> input;
    std::optional<std::string> want;
};

Json base(std::string_view address) {
    return Json{{"supportBaseUrl", address}, {"supportContact", "mailto:a@b.c"}};
}

// The page shows the default site whenever the stored value is unusable and
// leaves that value in the file, so the frame must allow the default then.
const std::optional<std::string> kDefault = "https://kestrelon.dev";

TEST(SupportFrame, OriginOfTheStoredSupportAddress) {
    const Case kCases[] = {
        {"local test page", base("http://127.0.0.1:8123"), "http://127.0.0.1:8123"},
        {"path and query dropped", base("https://kestrelon.dev/help/?x=1#y"),
         "https://kestrelon.dev"},
        {"case and default port", base("HTTPS://Help.Example.COM:443/"),
         "https://help.example.com"},
        {"http default port", base("http://example.com:80"), "http://example.com"},
        {"other port kept", base("https://example.com:8443"), "https://example.com:8443"},
        {"blanks around", base("  https://example.com  "), "https://example.com"},
        {"no key", std::nullopt, kDefault},
        {"not an object", Json("https://example.com"), kDefault},
        {"no address", Json{{"supportContact", "mailto:a@b.c"}}, kDefault},
        {"address not text", Json{{"supportBaseUrl", 42}}, kDefault},
        {"other scheme", base("ftp://example.com"), kDefault},
        {"app scheme", base("kestrelon://localhost"), kDefault},
        {"no host", base("https://"), kDefault},
        {"user information", base("https://kestrelon.dev@evil.example"), kDefault},
        {"port out of range", base("http://example.com:99999"), kDefault},
        {"port not a number", base("http://example.com:http"), kDefault},
        {"odd host", base("http://exa mple.com"), kDefault},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(support_frame_origin(c.input), c.want) << c.desc;
}

} // namespace
} // namespace kestrelon
