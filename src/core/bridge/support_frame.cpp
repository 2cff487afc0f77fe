#include "core/bridge/support_frame.h"

#include <algorithm>
#include <cctype>

namespace kestrelon {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool is_host_character(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

// "host" or "host:port" with a decimal port of at most 65535.
std::optional<std::string> authority_origin(std::string_view scheme, std::string_view authority) {
    std::string_view host = authority;
    std::string_view port;
    if (auto colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5 ||
            !std::ranges::all_of(port, [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(std::string(port)) > 65535)
            return std::nullopt;
    }
    if (host.empty() || !std::ranges::all_of(host, is_host_character))
        return std::nullopt;
    std::string origin = std::string(scheme) + "://" + lower(host);
    const std::string_view default_port = scheme == "https" ? "443" : "80";
    if (!port.empty() && port.find_first_not_of('0') != std::string_view::npos) {
        std::string_view significant = port.substr(port.find_first_not_of('0'));
        if (significant != default_port)
            origin += ":" + std::string(significant);
    }
    return origin;
}

} // namespace

std::optional<std::string> support_frame_origin(const std::optional<Json>& support_settings) {
    if (!support_settings || !support_settings->is_object())
        return std::nullopt;
    auto field = support_settings->find("supportBaseUrl");
    if (field == support_settings->end() || !field->is_string())
        return std::nullopt;
    std::string address = field->get<std::string>();
    // Surrounding blanks are forgiven, as the page forgives them.
    auto first = address.find_first_not_of(" \t");
    auto last = address.find_last_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    std::string_view text = std::string_view(address).substr(first, last - first + 1);

    auto separator = text.find("://");
    if (separator == std::string_view::npos)
        return std::nullopt;
    std::string scheme = lower(text.substr(0, separator));
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    std::string_view rest = text.substr(separator + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // User information ("user@host") and IPv6 literals are not support addresses.
    if (authority.find_first_of("@[]") != std::string_view::npos)
        return std::nullopt;
    return authority_origin(scheme, authority);
}

} // namespace kestrelon
