#include "core/bridge/page_policy.h"

#include "core/bridge/support_frame.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

namespace kestrelon {
namespace {

SettingReader settings(std::map<std::string, Json> values) {
    return [values = std::move(values)](std::string_view key) -> std::optional<Json> {
        auto found = values.find(std::string(key));
        if (found == values.end())
            return std::nullopt;
        return found->second;
    };
}

std::string connect_sources(const std::string& policy) {
    auto start = policy.find("connect-src ");
    if (start == std::string::npos)
        return "<missing>";
    auto end = policy.find(';', start);
    return policy.substr(start + 12,
                         end == std::string::npos ? std::string::npos : end - start - 12);
}

TEST(PagePolicy, AllowsRequestsToExactlyTheTwoServiceOrigins) {
    EXPECT_EQ(connect_sources(content_security_policy(settings({}))),
              "https://generativelanguage.googleapis.com https://kestrelon.dev");
    EXPECT_EQ(
        connect_sources(content_security_policy(settings(
            {{"geminiApiBaseUrl", "http://127.0.0.1:9000/"}, {"enhancementServiceBaseUrl", 5}}))),
        "http://127.0.0.1:9000 https://kestrelon.dev");
    EXPECT_EQ(connect_sources(content_security_policy(
                  settings({{"geminiApiBaseUrl", "http://127.0.0.1:9000"},
                            {"enhancementServiceBaseUrl", "http://127.0.0.1:9000/x"}}))),
              "http://127.0.0.1:9000");
    EXPECT_EQ(connect_sources(content_security_policy(
                  settings({{"geminiApiBaseUrl", "bad address"},
                            {"enhancementServiceBaseUrl", "https://a.dev; x"}}))),
              "https://generativelanguage.googleapis.com https://kestrelon.dev");
    EXPECT_EQ(connect_sources(content_security_policy(
                  settings({{"geminiApiBaseUrl", " http://127.0.0.1:9000 "}}))),
              "http://127.0.0.1:9000 https://kestrelon.dev");
}

std::string frame_sources(const std::string& policy) {
    auto start = policy.find("frame-src ");
    if (start == std::string::npos)
        return std::string("<missing>");
    auto end = policy.find(';', start);
    return policy.substr(start + 10,
                         end == std::string::npos ? std::string::npos : end - start - 10);
}

TEST(PagePolicy, FramesExactlyTheSupportSiteOrigin) {
    EXPECT_EQ(frame_sources(content_security_policy(settings({}))), "https://kestrelon.dev");
    EXPECT_EQ(frame_sources(content_security_policy(settings(
                  {{"supportSettings", Json{{"supportBaseUrl", "http://127.0.0.1:8123/help"}}}}))),
              "http://127.0.0.1:8123");
    EXPECT_EQ(frame_sources(content_security_policy(
                  settings({{"supportSettings", Json{{"supportBaseUrl", "https://a.dev; x"}}}}))),
              "https://kestrelon.dev");
}

// The shell lets the help frame navigate to support_frame_origin(); the
// policy must allow exactly that origin, or the default one when there is
// none, never a differently written or impossible one.
TEST(PagePolicy, FramesTheSameOriginTheFrameCheckLetsThrough) {
    const std::string_view addresses[] = {
        "https://c.example:0443",  "https://c.example:99999/help", "HTTPS://C.Example:8443/x",
        "http://c.example:080",    "http://c.example:65536",       "http://c.example:65535",
        " https://c.example/ ",    "https://c.example/a b",        "https://user@c.example",
        "https://c.example:00000", "https://[::1]:8443",
    };
    for (std::string_view address : addresses) {
        const Json support{{"supportBaseUrl", address}};
        const std::string framed =
            frame_sources(content_security_policy(settings({{"supportSettings", support}})));
        EXPECT_EQ(framed, support_frame_origin(support).value_or("https://kestrelon.dev"))
            << address;
    }
}

TEST(PagePolicy, KeepsThePageToItsOwnScriptsAndNoOtherOutsideSource) {
    std::string policy = content_security_policy(settings({}));
    EXPECT_NE(policy.find("default-src 'self'; script-src 'self'; "), std::string::npos) << policy;
    EXPECT_NE(policy.find("object-src 'none'"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos) << policy;
    EXPECT_FALSE(policy.ends_with(";")) << policy;
}

} // namespace
} // namespace kestrelon
