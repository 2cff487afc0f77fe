#include "core/bridge/web_origin.h"

#include <algorithm>
#include <cctype>

namespace kestrelon {
namespace {

constexpr std::size_t kMaxPortDigits = 5;
constexpr unsigned kMaxPort = 65535;

bool is_host_character(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Characters no address holds literally, or that end a policy source.
bool breaks_an_address(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f || c == ';' || c == ',' || c == '\'' || c == '"';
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

// The port's number, leading zeros and all, when it is one a browser takes.
std::optional<unsigned> port_number(std::string_view digits) {
    const auto significant = std::min(digits.find_first_not_of('0'), digits.size());
    if (digits.empty() || digits.size() - significant > kMaxPortDigits ||
        !std::ranges::all_of(digits, is_digit))
        return std::nullopt;
    unsigned port = 0;
    for (char c : digits.substr(significant))
        port = port * 10 + static_cast<unsigned>(c - '0');
    if (port > kMaxPort)
        return std::nullopt;
    return port;
}

} // namespace

std::optional<std::string> web_origin(std::string_view address) {
    address = trim(address);
    const auto separator = address.find("://");
    if (separator == std::string_view::npos)
        return std::nullopt;
    const std::string scheme = lower(address.substr(0, separator));
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    const std::string_view rest = address.substr(separator + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // The rest of the address never reaches an origin, but one that could not
    // be a URL path means the text is not the address it claims to be.
    if (std::ranges::any_of(rest, breaks_an_address))
        return std::nullopt;
    const std::string_view host = authority.substr(0, authority.find(':'));
    if (host.empty() || !std::ranges::all_of(host, is_host_character))
        return std::nullopt;
    std::string origin = scheme + "://" + lower(host);
    if (host.size() == authority.size())
        return origin;
    const std::optional<unsigned> port = port_number(authority.substr(host.size() + 1));
    if (!port)
        return std::nullopt;
    const unsigned default_port = scheme == "https" ? 443 : 80;
    if (*port != default_port)
        origin += ":" + std::to_string(*port);
    return origin;
}

} // namespace kestrelon
