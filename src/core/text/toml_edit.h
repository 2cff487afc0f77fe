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

// Takes out the key/value at `site`: a whole line for a statement of a
// section, the member and its comma for an inline table member.
TomlTextEdit plan_entry_removal(const TomlDocument& document, const TomlEntrySite& site);

// Takes out the line of a table header.
TomlTextEdit plan_header_removal(const TomlDocument& document, const TomlHeader& header);

// A key segment as TOML text: bare when it can be, quoted otherwise.
std::string render_toml_key(std::string_view segment);

// A basic TOML string literal.
std::string render_toml_string(std::string_view text);

} // namespace kestrelon
