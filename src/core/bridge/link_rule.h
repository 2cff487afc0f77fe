#pragma once

// Which links the page may hand to the system's default handler: a web
// address ("http://" or "https://"), "mailto:" or "tel:", followed by at
// least one word character (A-Z, a-z, 0-9, "_").
//
//     is_openable_link("https://example.com/help") // true
//     is_openable_link("file:///etc/passwd")       // false

#include <string_view>

namespace kestrelon {

bool is_openable_link(std::string_view link);

// The page event that carries a link the desktop could not open
// ({"url": ..., "error": ...}), so that the page shows the address to copy.
inline constexpr std::string_view kUnopenedLinkEvent = "link:unopened";

} // namespace kestrelon
