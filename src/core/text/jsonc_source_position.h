#pragma once

// Where in a JSON-with-comments text something happened, for error messages:
// "Unterminated string at line 3, column 14".

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrelon {

struct JsoncSourcePosition {
    std::size_t line = 1;   // 1-based; "\n", "\r\n" and a lone "\r" end a line
    std::size_t column = 1; // 1-based, counted in code points
};

JsoncSourcePosition locate_in_jsonc(std::string_view text, std::size_t offset);

// `message` + " at line L, column C" for the position of `offset` in `text`.
std::string jsonc_error_at(std::string_view text, std::size_t offset, std::string_view message);

} // namespace kestrelon
