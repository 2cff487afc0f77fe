#include "core/bridge/link_rule.h"

#include <algorithm>
#include <array>

namespace kestrelon {
namespace {

constexpr std::array kOpenablePrefixes{
    std::string_view("http://"),
    std::string_view("https://"),
    std::string_view("mailto:"),
    std::string_view("tel:"),
};

bool is_word_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A control character would let a link smuggle a second line or a NUL into
// whatever handler the desktop picks, so such links are refused outright.
bool has_control_character(std::string_view link) {
    return std::ranges::any_of(link, [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

} // namespace

bool is_openable_link(std::string_view link) {
    if (has_control_character(link))
        return false;
    for (std::string_view prefix : kOpenablePrefixes) {
        if (link.starts_with(prefix))
            return link.size() > prefix.size() && is_word_character(link[prefix.size()]);
    }
    return false;
}

} // namespace kestrelon
