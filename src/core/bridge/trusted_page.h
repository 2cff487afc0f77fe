#pragma once

// Only the app's own page may use the bridge: a page whose address lies
// under one of the trusted origins ("kestrelon://localhost", and in
// development builds "http://localhost:1420").
//
//     is_trusted_page("kestrelon://localhost/index.html", origins) // true
//     is_trusted_page("kestrelon://localhost.evil/", origins)      // false

#include <span>
#include <string_view>

namespace kestrelon {

bool is_trusted_page(std::string_view page_uri, std::span<const std::string_view> origins);

} // namespace kestrelon
