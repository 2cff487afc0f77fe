#pragma once

// Format-preserving edits of a TomlDocument. Each edit replaces one byte
// range of the source text; everything outside it stays as it was, and an
// insertion followed by the matching removal gives back the original bytes.
//
//   auto edit = TRY(plan_string_insertion(document, path, "f13"));
//   std::string text = apply_toml_edit(document.text(), edit);

#include "core/result.h"
#include "core/text/toml_document.h"

#include <span>
#include <string>
#include <string_view>

namespace kestrelon {

struct TomlTextEdit {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string replacement;
};

std::string apply_toml_edit(std::string_view text, const TomlTextEdit& edit);

// Sets `path` (a key path of at least one segment that is not set yet) to
// the string `value`. Existing tables are reused in whatever form they
// have; missing levels become inline tables inside their parent:
//   - a section gets a new line after its last key/value line;
//   - a table written by dotted keys gets one more dotted line beside them;
//   - an inline table gets one more member;
//   - the root gets a new line before the first table header;
//   - a table only named by sub-table headers gets its own header below
//     the last of them.
// Fails with the reason when a level holds something other than a table,
// for example "`tui` is not a table".
Result<TomlTextEdit> plan_string_insertion(const TomlDocument& document,
                                           std::span<const std::string> path,
                                           std::string_view value);

// Sets `path` to `value_text`, a TOML value as written. Levels that exist
// are reused as plan_string_insertion reuses them; when table levels are
// missing below a table that is not written inline, they become one
// standard table: a new `[a.b.c]` section holding the key, after the last
// section of the nearest existing ancestor and a blank line. Such a table
// stays open to the `[a.b]` sections a user adds later, which an inline
// table would make a duplicate key.
Result<TomlTextEdit> plan_value_insertion(const TomlDocument& document,
                                          std::span<const std::string> path,
                                          std::string_view value_text);

// Takes out one element of an array literal with its comma.
TomlTextEdit plan_array_element_removal(const TomlValue& array, std::size_t index);

// Takes out a table header that plan_value_insertion wrote: its line and
// the blank line written above it.
TomlTextEdit plan_section_header_removal(const TomlDocument& document, const TomlHeader& header);

// Takes out the key/value at `site`: a whole line for a statement of a
// section, the member and its comma for an inline table member.
TomlTextEdit plan_entry_removal(const TomlDocument& document, const TomlEntrySite& site);

// Takes out the line of a table header.
TomlTextEdit plan_header_removal(const TomlDocument& document, const TomlHeader& header);

// A key segment as TOML text: bare when it can be, quoted otherwise.
std::string render_toml_key(std::string_view segment);

// A basic TOML string literal.
std::string render_toml_string(std::string_view text);

// `["a", "b"]`.
std::string render_toml_string_array(std::span<const std::string_view> items);

} // namespace kestrelon
