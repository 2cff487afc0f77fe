#include "core/bridge/page_policy.h"

#include <algorithm>
#include <map>
#include <vector>

namespace kestrelon {
namespace {

// What the page itself needs: its bundled scripts and styles (React and Radix
// set inline styles), its images and fonts. Everything outside comes from the
// services' table; nothing else is fetched, framed or posted.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kOwnDirectives{{
    {"default-src", "'self'"},
    {"script-src", "'self'"},
    {"style-src", "'self' 'unsafe-inline'"},
    {"img-src", "'self' data:"},
    {"font-src", "'self' data:"},
    {"object-src", "'none'"},
    {"base-uri", "'none'"},
    {"form-action", "'none'"},
    {"frame-ancestors", "'none'"},
}};

// The origin of the configured address; the default's when the setting is
// absent or not a usable web address, as the page does.
std::optional<std::string> configured_origin(const SettingReader& read_setting,
                                             const OutsideService& service) {
    std::optional<Json> value = read_setting(service.store_key);
    if (value && !service.field.empty())
        value = value->is_object() && value->contains(service.field)
                    ? std::optional<Json>((*value)[std::string(service.field)])
                    : std::nullopt;
    if (value && value->is_string()) {
        if (auto origin = web_origin(value->get<std::string>()))
            return origin;
    }
    return web_origin(service.default_address);
}

} // namespace

std::string content_security_policy(const SettingReader& read_setting) {
    std::map<std::string_view, std::vector<std::string>> outside;
    for (const OutsideService& service : kOutsideServices) {
        auto& sources = outside[service.directive];
        auto origin = configured_origin(read_setting, service);
        if (origin && std::ranges::find(sources, *origin) == sources.end())
            sources.push_back(*origin);
    }
    std::string policy;
    for (const auto& [directive, sources] : kOwnDirectives)
        policy += std::string(directive) + " " + std::string(sources) + "; ";
    for (const auto& [directive, sources] : outside) {
        policy += std::string(directive);
        if (sources.empty())
            policy += " 'none'";
        for (const std::string& source : sources)
            policy += " " + source;
        policy += "; ";
    }
    policy.resize(policy.size() - 2);
    return policy;
}

} // namespace kestrelon
