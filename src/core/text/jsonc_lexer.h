#pragma once

// Splits JSON-with-comments text into tokens, trivia included. Beyond strict
// JSON the lexer accepts line and block comments, single-quoted strings,
// hexadecimal numbers, a leading plus sign on numbers and bare words (for
// unquoted property names). The text must be UTF-8.

#include "core/result.h"
#include "core/text/jsonc_token.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace kestrelon {

struct JsoncLexeme {
    JsoncToken token;
    std::size_t offset; // where the token starts in the text
};

// The tokens of `text` in order, or a message such as
// "Unterminated string at line 2, column 9".
Result<std::vector<JsoncLexeme>> lex_jsonc(std::string_view text);

} // namespace kestrelon
