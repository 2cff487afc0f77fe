#pragma once

// Format-preserving edits of an array in a JSON-with-comments document. Text
// that an edit does not concern (comments, blank lines, indentation, other
// elements) stays byte for byte.
//
// Appending puts the new element after the last one, separated by a comma,
// in the array's own layout: on a line of its own at the indentation of the
// existing elements when they stand on lines of their own, else on the same
// line after ", "; objects and arrays inside follow the layout of the last
// such element already present. An empty array opens up into one element per
// line, indented one level (two spaces unless the document shows otherwise).
// A trailing comma after the last element is kept after the new last one.
//
// Removing takes the element out together with its separating comma. When
// the element stands on lines of its own, those lines go, comments at their
// end included; comments on other lines stay. When the last element goes, the
// comma before it goes as well, so no comma is left dangling. An array left
// with nothing but white space inside becomes []. Removing an element that
// was just appended gives the earlier text back byte for byte.

#include "core/json.h"
#include "core/result.h"
#include "core/text/jsonc_document.h"
#include "core/text/jsonc_tree.h"

#include <cstddef>

namespace kestrelon {

// Appends `value` to `array`, a node of `document` (whose indentation and line
// breaks decide the layout).
Status append_array_element(JsoncDocument& document, JsoncNode& array, const Json& value);

// Removes the element at `index` (0-based) from `array`.
Status remove_array_element(JsoncNode& array, std::size_t index);

} // namespace kestrelon
