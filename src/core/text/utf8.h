#pragma once

// UTF-8 checks and conversions shared by the planners, the detection of tool
// versions and the window-title decoding.

#include "core/result.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrelon {

// Succeeds when `bytes` is valid UTF-8; otherwise fails with a description
// such as "invalid utf-8 sequence of 1 bytes from index 3".
Status check_utf8(std::string_view bytes);

inline bool is_valid_utf8(std::string_view bytes) {
    return check_utf8(bytes).has_value();
}

// Decodes leniently: every ill-formed sequence becomes U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

// Number of code points in valid UTF-8 text.
std::size_t count_code_points(std::string_view text);

// The first `count` code points of valid UTF-8 text (all of it when shorter).
std::string_view first_code_points(std::string_view text, std::size_t count);

// Appends the UTF-8 encoding of a code point (U+FFFD for surrogates and
// values beyond U+10FFFF).
void append_utf8(std::string& out, char32_t code_point);

} // namespace kestrelon
