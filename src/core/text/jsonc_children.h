#pragma once

// Questions about the child list of an array or object node that the edits
// ask: where the elements are, which tokens are significant, and whether an
// element stands on a line of its own.

#include "core/text/jsonc_tree.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kestrelon {

using JsoncChildren = std::vector<JsoncChild>;

inline constexpr std::size_t kJsoncNoChild = static_cast<std::size_t>(-1);

bool is_jsonc_whitespace(const JsoncChild& child);
bool is_jsonc_newline(const JsoncChild& child);
bool is_jsonc_comment(const JsoncChild& child);

// The indices of the child nodes (an array's elements).
std::vector<std::size_t> node_positions(const JsoncChildren& children);

// The nearest child after (before) `from` that is not trivia, or kJsoncNoChild.
std::size_t next_significant(const JsoncChildren& children, std::size_t from);
std::size_t previous_significant(const JsoncChildren& children, std::size_t from);

// The first child of the line on which child `at` starts, when nothing but
// white space precedes it on that line (a line break comes just before).
std::optional<std::size_t> own_line_start(const JsoncChildren& children, std::size_t at);

// The line break ending the line on which child `at` ends, when nothing but
// white space and comments follow it on that line.
std::optional<std::size_t> own_line_end(const JsoncChildren& children, std::size_t at);

// The white space before child `at` when it starts its own line.
std::optional<std::string> own_line_indent(const JsoncChildren& children, std::size_t at);

} // namespace kestrelon
