#pragma once

// Whether a text is JSON as the comment-json library reads it (the reader
// Gemini CLI uses for its key binding file): strict JSON plus line and
// block comments, trailing commas in arrays and objects and a leading byte
// order mark. Unlike the lenient JSONC parser it refuses unquoted property
// names, single quotes, missing commas, hexadecimal numbers, a leading plus
// sign, NaN, raw control characters in strings and empty text.

#include "core/result.h"

#include <string_view>

namespace kestrelon {

// Fails with the first error, for example "expected ',' or '}' at line 2,
// column 14"; succeeds when the text reads.
Status check_comment_json(std::string_view text);

} // namespace kestrelon
