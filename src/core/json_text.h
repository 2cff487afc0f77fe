#pragma once

// JSON text in and out of the product. Every JSON value the product prints
// for a caller (the CLI's lines, the bridge's replies and events, the socket)
// goes through json_text, which writes bytes that are not valid UTF-8 as
// U+FFFD instead of throwing. JSON the product reads from files is refused
// when it nests deeper than kMaxJsonNesting levels: real files nest a handful
// of levels, while a small hostile file nested 100,000 levels deep would make
// copying, printing and freeing the value recurse until the stack ends.

#include "core/json.h"

#include <string>
#include <string_view>

namespace kestrelon {

inline constexpr int kMaxJsonNesting = 512;

// True when the text opens more than kMaxJsonNesting arrays or objects inside
// one another (brackets inside strings do not count).
bool json_nested_too_deeply(std::string_view text);

// The value as compact JSON text (or indented by `indent` spaces per level).
std::string json_text(const Json& value, int indent = -1);

} // namespace kestrelon
