#pragma once

// The tokens of JSON-with-comments text. Every byte of a document belongs to
// exactly one token, trivia (white space, line breaks and comments) included,
// so concatenating the tokens gives the text back byte for byte.

#include <cstdint>
#include <string>

namespace kestrelon {

enum class JsoncTokenKind : std::uint8_t {
    Whitespace,   // a run of spaces and tabs
    Newline,      // "\n", "\r\n" or a lone "\r"
    LineComment,  // "//" up to, not including, the line break
    BlockComment, // "/*" through "*/"
    OpenBracket,
    CloseBracket,
    OpenBrace,
    CloseBrace,
    Comma,
    Colon,
    String, // double- or single-quoted, quotes and escapes included
    Number, // decimal or hexadecimal, with an optional sign
    Word,   // true, false, null or an unquoted property name
};

struct JsoncToken {
    JsoncTokenKind kind;
    std::string text;

    bool is_trivia() const {
        return kind == JsoncTokenKind::Whitespace || kind == JsoncTokenKind::Newline ||
               is_comment();
    }
    bool is_comment() const {
        return kind == JsoncTokenKind::LineComment || kind == JsoncTokenKind::BlockComment;
    }
};

} // namespace kestrelon
