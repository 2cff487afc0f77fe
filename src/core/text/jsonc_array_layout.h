#pragma once

// How an element appended to an array should be laid out so that it looks
// like the elements already there: one per line at their indentation, or on
// the line after a comma; nested objects and arrays like the last such
// element; the document's line breaks.

#include "core/text/jsonc_document.h"
#include "core/text/jsonc_printer.h"
#include "core/text/jsonc_tree.h"

#include <string>

namespace kestrelon {

struct JsoncArrayLayout {
    bool one_per_line = true;
    std::string element_indent; // one element per line: their indentation
    std::string separator;      // all on one line: the white space after a comma
    std::string array_indent;   // the indentation of the line on which the array starts
    JsoncStyle value_style;     // for printing the new element
};

// An empty array gets one element per line, one indentation step (two
// spaces, or a tab where the array's line is indented with tabs) deeper than
// the line on which it starts.
JsoncArrayLayout detect_array_layout(const JsoncDocument& document, const JsoncNode& array);

} // namespace kestrelon
