#include "core/bridge/page_policy.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

namespace kestrelon {
namespace {

struct OriginCase {
    std::string_view desc;
    std::string_view address;
    std::optional<std::string> want;
};

TEST(PagePolicy, TakesTheOriginOfPlainWebAddressesOnly) {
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

TEST(PagePolicy, FramesExactlyTheSupportSiteOrigin) {
    auto frame_sources = [](const std::string& policy) {
        auto start = policy.find("frame-src ");
        if (start == std::string::npos)
            return std::string("<missing>");
        auto end = policy.find(';', start);
        return policy.substr(start + 10,
                             end == std::string::npos ? std::string::npos : end - start - 10);
    };
    EXPECT_EQ(frame_sources(content_security_policy(settings({}))), "https://kestrelon.dev");
    EXPECT_EQ(frame_sources(content_security_policy(settings(
                  {{"supportSettings", Json{{"supportBaseUrl", "http://127.0.0.1:8123/help"}}}}))),
              "http://127.0.0.1:8123");
    EXPECT_EQ(frame_sources(content_security_policy(
                  settings({{"supportSettings", Json{{"supportBaseUrl", "https://a.dev; x"}}}}))),
              "https://kestrelon.dev");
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
