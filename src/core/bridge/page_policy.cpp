#include "core/bridge/page_policy.h"

#include <algorithm>
#include <cctype>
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

bool is_host_character(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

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
        if (auto origin = web_origin(trim(value->get<std::string>())))
            return origin;
    }
    return web_origin(service.default_address);
}

} // namespace

std::optional<std::string> web_origin(std::string_view address) {
    std::string_view scheme;
    for (std::string_view candidate : {std::string_view("https://"), std::string_view("http://")}) {
        if (address.starts_with(candidate))
            scheme = candidate;
    }
    if (scheme.empty())
        return std::nullopt;
    std::string_view rest = address.substr(scheme.size());
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    std::string_view after = rest.substr(authority.size());
    std::string_view host = authority.substr(0, authority.find(':'));
    std::string_view port = authority.substr(host.size());
    if (host.empty() || !std::ranges::all_of(host, is_host_character))
        return std::nullopt;
    if (!port.empty() &&
        (port.size() == 1 || port.size() > 6 ||
         !std::ranges::all_of(port.substr(1), [](char c) { return c >= '0' && c <= '9'; })))
        return std::nullopt;
    // The rest of the address never reaches the policy, but one that could not
    // be a URL path means the setting is not the address it claims to be.
    if (std::ranges::any_of(after, [](char c) {
            auto byte = static_cast<unsigned char>(c);
            return byte <= 0x20 || byte == 0x7f || c == ';' || c == ',' || c == '\'' || c == '"';
        }))
        return std::nullopt;
    return std::string(scheme) + lower(host) + std::string(port);
}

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
