#pragma once

// Reading JSON-with-comments values as plain JSON: comments and layout
// vanish, single-quoted strings and unquoted property names become strings,
// hexadecimal numbers become integers.

#include "core/json.h"
#include "core/text/jsonc_token.h"
#include "core/text/jsonc_tree.h"

#include <string>

namespace kestrelon {

// The plain value of a value node (of a member node: its value). Members keep their
// order; of repeated property names the last value counts, at the place of
// the first.
Json jsonc_to_json(const JsoncNode& value);

// The text a string token or a property-name word stands for: quotes taken
// off, escapes decoded (a lone surrogate escape becomes U+FFFD).
std::string jsonc_string_value(const JsoncToken& token);

} // namespace kestrelon
