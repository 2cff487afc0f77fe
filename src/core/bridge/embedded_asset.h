#pragma once

// The user interface's built files, compiled into the program compressed
// (zlib), and how a request path of the app's URI scheme finds one.
//
//     const EmbeddedAsset* asset = find_asset(assets, "/"); // index.html

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kestrelon {

struct EmbeddedAsset {
    std::string_view path; // "/index.html", "/assets/index-3f2a.js"
    std::span<const std::uint8_t> compressed;
    std::size_t size = 0; // bytes once inflated
};

// Looks a request path up: the query and fragment are dropped, "/" means
// "/index.html", and a path that tries to climb out with ".." or names
// nothing in the table finds nothing.
const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> assets,
                                std::string_view request_path);

} // namespace kestrelon
