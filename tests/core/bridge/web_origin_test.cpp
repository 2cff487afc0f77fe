#include "core/bridge/web_origin.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {
namespace {

struct OriginCase {
    std::string_view desc;
    std::string_view address;
    std::optional<std::string> want;
};

TEST(WebOrigin, TakesTheOriginOfPlainWebAddressesOnly) {
    const OriginCase kCases[] = {
        {"https host", "https://generativelanguage.googleapis.com",
         "https://generativelanguage.googleapis.com"},
        {"path, query and fragment dropped", "https://Kestrelon.dev/api/x?y=1#z",
         "https://kestrelon.dev"},
        {"local server with a port", "http://127.0.0.1:8731/", "http://127.0.0.1:8731"},
        {"trailing slash", "https://kestrelon.dev/", "https://kestrelon.dev"},
        {"no host", "https://", std::nullopt},
        {"empty port", "https://kestrelon.dev:/", std::nullopt},
        {"port with letters", "https://kestrelon.dev:80a", std::nullopt},
        {"other scheme", "ftp://kestrelon.dev", std::nullopt},
        {"javascript", "javascript:alert(1)", std::nullopt},
        {"a directive smuggled into the host", "https://a.dev;script-src *", std::nullopt},
        {"a directive smuggled into the path", "https://a.dev/;script-src *", std::nullopt},
        {"a second source after a space", "https://a.dev/ https://b.dev", std::nullopt},
        {"a wildcard host", "https://*.dev", std::nullopt},
        {"user info", "https://user@a.dev", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const OriginCase& c : kCases)
        EXPECT_EQ(web_origin(c.address), c.want) << c.desc;
}

// A browser compares origins as it writes them: the port as a number, the
// scheme's default left out.
TEST(WebOrigin, WritesThePortAsABrowserDoes) {
    const OriginCase kCases[] = {
        {"https default port written out", "https://c.example:443", "https://c.example"},
        {"default port with leading zeros", "https://c.example:0443/x", "https://c.example"},
        {"http default port", "http://c.example:80", "http://c.example"},
        {"https's default on http is kept", "http://c.example:443", "http://c.example:443"},
        {"leading zeros dropped", "http://127.0.0.1:08731", "http://127.0.0.1:8731"},
        {"highest port", "http://c.example:65535", "http://c.example:65535"},
        {"port zero", "http://c.example:0", "http://c.example:0"},
        {"port out of range", "https://c.example:99999", std::nullopt},
        {"port one past the range", "https://c.example:65536", std::nullopt},
        {"port far out of range", "https://c.example:00000000000000065536", std::nullopt},
        {"scheme and host case", "HTTPS://Help.Example.COM", "https://help.example.com"},
        {"blanks around", " \thttps://c.example/ ", "https://c.example"},
        {"ipv6 literal", "https://[::1]:8443", std::nullopt},
        {"port then user info", "https://c.example:1@evil.example", std::nullopt},
    };
    for (const OriginCase& c : kCases)
        EXPECT_EQ(web_origin(c.address), c.want) << c.desc;
}

} // namespace
} // namespace kestrelon
