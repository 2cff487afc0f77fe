#pragma once

// Parses JSON-with-comments text into a concrete syntax tree. Every leniency
// is on: line and block comments, trailing commas, missing commas between
// values or members, unquoted property names, single-quoted strings,
// hexadecimal numbers and a leading plus sign on numbers. Double commas, a
// comma before the first value and anything after the root value are errors.

#include "core/result.h"
#include "core/text/jsonc_tree.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace kestrelon {

// Containers nested deeper than this are rejected, which bounds the recursion
// of every tree walk.
inline constexpr std::size_t kJsoncMaxDepth = 512;

// The top-level children of the document: the trivia around the root value
// and the root value node, which is absent when the text holds only trivia.
// Errors read like "Expected ',' or ']' but found '}' at line 3, column 5".
Result<std::vector<JsoncChild>> parse_jsonc(std::string_view text);

} // namespace kestrelon
