#pragma once

// Printing: a syntax tree back to its text, and a new plain JSON value as
// JSON-with-comments text laid out in a given style (so that an edit can
// match the layout of the text around it).

#include "core/json.h"
#include "core/text/jsonc_tree.h"

#include <string>
#include <vector>

namespace kestrelon {

// The text of the tokens under `children`, in order.
std::string print_jsonc(const std::vector<JsoncChild>& children);
std::string print_jsonc(const JsoncNode& node);
std::string print_jsonc_child(const JsoncChild& child);

struct JsoncStyle {
    // One member or element per line; otherwise everything on one line as
    // in {"a": 1, "b": [2, 3]}.
    bool multi_line = true;
    // Spaces inside the braces of a one-line object: { "a": 1 }.
    bool pad_braces = false;
    // The white space starting the line on which the value begins; its
    // closing bracket goes at this indentation.
    std::string indent;
    std::string indent_unit = "  ";
    std::string newline = "\n";
};

// `value` as text: strings in double quotes with JSON escapes (non-ASCII
// characters as they are), ": " after a property name, ", " between items of
// a one-line container, empty containers as {} and [].
//
//     print_json_value({{"command", "x"}}, {.indent = "  "})
//         == "{\n    \"command\": \"x\"\n  }"
std::string print_json_value(const Json& value, const JsoncStyle& style);

} // namespace kestrelon
