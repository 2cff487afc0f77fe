#pragma once

// Where everything sits in a TOML text: the table headers and key/value
// statements of every section, each with its byte span, its decoded key
// segments and, for values, the decoded string, the array elements or the
// inline table members. The format-preserving editor computes its edits from
// these spans, so that every byte it does not mean to touch stays as it was.
//
// The map is built over text that a strict TOML parser already accepted
// (TomlDocument does both); on anything else it fails with a short text
// rather than guessing.

#include "core/result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

// Half-open byte range [begin, end) of the source text.
struct TomlSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// A key as written, possibly dotted: `a."b c".d` has three segments.
struct TomlKey {
    std::vector<std::string> segments; // decoded
    TomlSpan span;
};

struct TomlKeyValue;

// A value literal. Only what the editor needs is decoded: strings, the
// elements of arrays and the members of inline tables; numbers, booleans
// and dates are kept as spans.
struct TomlValue {
    enum class Kind { string, array, inline_table, other };
    Kind kind = Kind::other;
    TomlSpan span;                     // from the first to the last byte of the literal
    std::string string;                // the decoded text, for Kind::string
    std::vector<TomlValue> elements;   // for Kind::array
    std::vector<TomlKeyValue> members; // for Kind::inline_table, in order
};

// `key = value`, as a statement of a section or as an inline table member.
struct TomlKeyValue {
    TomlKey key;
    TomlValue value;
    // For a statement of a section: from the start of the line that holds
    // the key through the line break that ends the statement (after any
    // trailing comment), or to the end of the text. For an inline table
    // member: the key and the value.
    TomlSpan line;
};

// `[a.b]` or `[[a.b]]`.
struct TomlHeader {
    TomlKey key;
    bool array_of_tables = false;
    TomlSpan line; // from the line's start through its line break
};

// The root section (no header) or the statements below one header.
struct TomlSection {
    std::optional<TomlHeader> header;
    std::vector<TomlKeyValue> entries;
};

// Every section of a text in order, starting with the root section.
struct TomlSourceMap {
    std::vector<TomlSection> sections; // sections[0] is the root section
    std::size_t content_begin = 0;     // past a leading byte order mark
};

// Maps a TOML text that a TOML 1.0 parser accepted.
Result<TomlSourceMap> map_toml_source(std::string_view text);

// The start of the line that holds `offset`.
std::size_t toml_line_start(std::string_view text, std::size_t offset);

} // namespace kestrelon
