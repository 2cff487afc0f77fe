#pragma once

// A TOML document read for format-preserving edits: the source text, its
// source map and the tables it defines, in document order. toml++ is the
// strict TOML 1.0 validator; the tables are built from the source map so
// that every table and entry knows where it was written:
//
//   [tui.keymap.editor]            a section: the table `editor` has a header
//   tui.keymap.global.x = "f15"    dotted keys: `tui`, `keymap`, `global` live
//                                  in the root section under the prefix
//   tui = { keymap = { ... } }     inline tables: each level is a literal
//
// Lookups walk the tables alike whatever form each level has.

#include "core/result.h"
#include "core/text/toml_source_map.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

// The strict TOML 1.0 check. The failure text is toml++'s description with
// the line, the column and a marker, for example:
//     TOML parse error at line 1, column 5
//       |
//     1 | a = ?
//       |     ^
//     unexpected character while parsing value
Status check_toml(std::string_view text);

// Where text can be written so that its keys land in one table: a section
// (by index into the source map) or an inline table literal.
struct TomlScope {
    const TomlValue* inline_table = nullptr; // null: the section below
    std::size_t section = 0;
};

// A key/value as written: the statement or inline member that holds it.
struct TomlEntrySite {
    TomlScope scope;
    const TomlKeyValue* entry = nullptr;
};

struct TomlTable;

// One entry of a table: a value, a table (written in any form) or an array
// of tables.
struct TomlNode {
    // Defined where TomlTable is complete.
    TomlNode();
    TomlNode(TomlNode&&) noexcept;
    TomlNode& operator=(TomlNode&&) noexcept;
    ~TomlNode();

    enum class Kind { table, array_of_tables, string, array, other };
    Kind kind = Kind::other;
    const TomlValue* value = nullptr;               // the literal, for values and inline tables
    TomlEntrySite site;                             // the key/value that wrote it, when one did
    std::unique_ptr<TomlTable> table;               // for Kind::table
    std::vector<std::unique_ptr<TomlTable>> tables; // for Kind::array_of_tables

    bool is_table() const { return kind == Kind::table; }
};

// A table with its entries in document order (the order in which each key
// was first written).
struct TomlTable {
    // How the table came to be, which decides where new keys go:
    // root: the root section; header: its own section; dotted: written by
    // dotted keys inside `scope` under `prefix`; inline_literal: an inline
    // table literal; implicit: only named by the headers of sub-tables.
    enum class Origin { root, header, dotted, inline_literal, implicit };
    Origin origin = Origin::implicit;
    TomlScope scope;                                       // root, header, dotted, inline_literal
    std::vector<std::string> prefix;                       // dotted: the key path inside the scope
    std::vector<std::pair<std::string, TomlNode>> entries; // in document order

    const TomlNode* find(std::string_view name) const;
    TomlNode* find(std::string_view name);
};

// A parsed document; immutable. Editing means computing a TomlTextEdit
// (toml_edit.h), applying it to text() and parsing the result again.
class TomlDocument {
public:
    // Checks `text` with the strict parser (its description on failure),
    // then maps it.
    static Result<TomlDocument> parse(std::string text);

    const std::string& text() const { return text_; }
    const TomlSourceMap& source() const { return *source_; }
    const TomlTable& root() const { return *root_; }

    // The node at `path` through tables; null when a level is missing or
    // is not a table.
    const TomlNode* find(std::span<const std::string> path) const;

    // The table at `path`; null when missing or not a table.
    const TomlTable* find_table(std::span<const std::string> path) const;

private:
    TomlDocument() = default;

    std::string text_;
    std::unique_ptr<TomlSourceMap> source_;
    std::unique_ptr<TomlTable> root_;
};

// Dotted path text for messages: `tui.keymap`.
std::string join_toml_path(std::span<const std::string> path);

} // namespace kestrelon
