#include "core/text/toml_edit.h"

#include <algorithm>
#include <cstdio>

namespace kestrelon {
namespace {

bool is_bare_key(std::string_view segment) {
    return !segment.empty() && std::ranges::all_of(segment, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

std::string render_key_path(std::span<const std::string> path) {
    std::string out;
    for (const std::string& segment : path) {
        if (!out.empty())
            out += '.';
        out += render_toml_key(segment);
    }
    return out;
}

// The value itself for no levels, `{ action = value }` for one, and so on.
std::string render_nested(std::span<const std::string> levels, std::string_view value_text) {
    if (levels.empty())
        return std::string(value_text);
    return "{ " + render_toml_key(levels.front()) + " = " +
           render_nested(levels.subspan(1), value_text) + " }";
}

// The document's own line break: CRLF when its first line ends so.
std::string_view line_break(std::string_view text) {
    const std::size_t newline = text.find('\n');
    return newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r' ? "\r\n"
                                                                                         : "\n";
}

std::string leading_blanks(std::string_view text, std::size_t line_begin) {
    std::size_t end = line_begin;
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t'))
        ++end;
    return std::string(text.substr(line_begin, end - line_begin));
}

// New lines at `at`, a line start or the end of the text. A text that
// ends without a line break gets one before the new lines instead of
// after them, so that removing the lines again restores it exactly.
TomlTextEdit insert_lines(const TomlDocument& document, std::size_t at, std::string lines) {
    const std::string& text = document.text();
    const std::string_view newline = line_break(text);
    const bool unterminated =
        at == text.size() && at > document.source().content_begin && text.back() != '\n';
    if (unterminated)
        return {at, at, std::string(newline) + lines};
    return {at, at, lines + std::string(newline)};
}

// The end of the last line of a section: its last key/value statement, or
// its header.
std::size_t section_end(const TomlSection& section) {
    if (!section.entries.empty())
        return section.entries.back().line.end;
    return section.header ? section.header->line.end : 0;
}

std::size_t section_last_line_begin(const TomlSection& section) {
    if (!section.entries.empty())
        return section.entries.back().line.begin;
    return section.header ? section.header->line.begin : 0;
}

// Where a new root key goes when the root has none: above the first
// header and the comment lines attached to it, or at the end of a text
// without headers.
std::size_t root_insertion_point(const TomlDocument& document) {
    const std::string& text = document.text();
    const auto& sections = document.source().sections;
    if (sections.size() < 2)
        return text.size();
    const std::size_t floor = document.source().content_begin;
    std::size_t at = sections[1].header->line.begin;
    while (at > floor) {
        const std::size_t previous = std::max(floor, toml_line_start(text, at - 1));
        std::string_view line = std::string_view(text).substr(previous, at - previous);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] != '#')
            break;
        at = previous;
    }
    return at;
}

TomlTextEdit insert_into_section(const TomlDocument& document, std::size_t index,
                                 const std::string& item) {
    const TomlSection& section = document.source().sections[index];
    if (section.entries.empty() && !section.header)
        return insert_lines(document, root_insertion_point(document), item);
    const std::string indent = leading_blanks(document.text(), section_last_line_begin(section));
    return insert_lines(document, section_end(section), indent + item);
}

TomlTextEdit insert_into_inline_table(const TomlValue& table, const std::string& item,
                                      std::string_view text) {
    if (!table.members.empty()) {
        const std::size_t at = table.members.back().value.span.end;
        return {at, at, ", " + item};
    }
    const std::size_t at = table.span.begin + 1;
    const bool spaced = at < text.size() && (text[at] == ' ' || text[at] == '\t');
    return {at, at, (spaced ? " " : "") + item};
}

// A table named only by the headers of its sub-tables gets a header of its
// own below the last of them.
TomlTextEdit insert_under_new_header(const TomlDocument& document,
                                     std::span<const std::string> table_path,
                                     const std::string& item) {
    const TomlSection* last = nullptr;
    for (const TomlSection& section : document.source().sections) {
        if (!section.header)
            continue;
        const auto& segments = section.header->key.segments;
        if (segments.size() > table_path.size() &&
            std::ranges::equal(table_path, std::span(segments).first(table_path.size())))
            last = &section;
    }
    const std::string_view newline = line_break(document.text());
    const std::string block = "[" + render_key_path(table_path) + "]" + std::string(newline) + item;
    const std::size_t at = last ? section_end(*last) : document.text().size();
    return insert_lines(document, at, block);
}

std::string not_a_table(std::span<const std::string> path, const TomlNode& node) {
    const std::string name = "`" + join_toml_path(path) + "`";
    if (node.kind == TomlNode::Kind::array_of_tables)
        return name + " is an array of tables";
    return name + " is not a table";
}

// Removes [begin, end) of a line-based statement; when it ends the text
// without a line break, the line break before it goes instead.
TomlTextEdit remove_lines(const TomlDocument& document, TomlSpan lines) {
    const std::string& text = document.text();
    std::size_t begin = lines.begin;
    const bool terminated = lines.end > lines.begin && text[lines.end - 1] == '\n';
    const std::size_t floor = document.source().content_begin;
    if (!terminated && begin > floor && text[begin - 1] == '\n') {
        --begin;
        if (begin > floor && text[begin - 1] == '\r')
            --begin;
    }
    return {begin, lines.end, ""};
}

TomlTextEdit remove_member(const TomlValue& table, const TomlKeyValue& member) {
    const auto& members = table.members;
    const auto index = static_cast<std::size_t>(&member - members.data());
    if (members.size() == 1)
        return {table.span.begin + 1, member.value.span.end, ""};
    if (index + 1 == members.size())
        return {members[index - 1].value.span.end, member.value.span.end, ""};
    return {member.key.span.begin, members[index + 1].key.span.begin, ""};
}

} // namespace

std::string apply_toml_edit(std::string_view text, const TomlTextEdit& edit) {
    std::string out;
    out.reserve(text.size() + edit.replacement.size());
    out.append(text.substr(0, edit.begin));
    out.append(edit.replacement);
    out.append(text.substr(edit.end));
    return out;
}

namespace {

// Where a new section for a table below `ancestor` goes: after the last
// section whose header lies inside it (any section for the root), or at
// the end of a text without sections.
std::size_t new_section_point(const TomlDocument& document, std::span<const std::string> ancestor) {
    const auto& sections = document.source().sections;
    const TomlSection* last = nullptr;
    for (const TomlSection& section : sections) {
        if (!section.header) {
            if (!section.entries.empty())
                last = &section;
            continue;
        }
        const auto& segments = section.header->key.segments;
        if (segments.size() >= ancestor.size() &&
            std::ranges::equal(ancestor, std::span(segments).first(ancestor.size())))
            last = &section;
    }
    if (!last && ancestor.empty())
        return document.text().size();
    return last ? section_end(*last) : document.text().size();
}

TomlTextEdit insert_new_section(const TomlDocument& document, std::span<const std::string> path,
                                std::size_t existing_levels, std::string_view value_text) {
    const std::string_view newline = line_break(document.text());
    const std::size_t at = new_section_point(document, path.first(existing_levels));
    const bool first = at <= document.source().content_begin;
    const bool unterminated =
        at == document.text().size() && !first && document.text().back() != '\n';
    // A text that ends without a line break gets the header on the next
    // line, so that taking the header out gives its bytes back exactly.
    std::string block = first || unterminated ? "" : std::string(newline);
    block += "[" + render_key_path(path.first(path.size() - 1)) + "]" + std::string(newline) +
             render_toml_key(path.back()) + " = " + std::string(value_text);
    return insert_lines(document, at, std::move(block));
}

} // namespace

Result<TomlTextEdit> plan_value_insertion(const TomlDocument& document,
                                          std::span<const std::string> path,
                                          std::string_view value_text) {
    if (path.empty())
        return fail("an empty key path has no place");
    const TomlTable* table = &document.root();
    std::size_t depth = 0;
    for (; depth < path.size(); ++depth) {
        const TomlNode* node = table->find(path[depth]);
        if (!node)
            break;
        if (depth + 1 == path.size())
            return fail("`" + join_toml_path(path) + "` is already set");
        if (!node->is_table())
            return fail(not_a_table(path.first(depth + 1), *node));
        table = node->table.get();
    }
    const auto missing = path.subspan(depth);
    const bool written_inline =
        table->origin == TomlTable::Origin::inline_literal ||
        (table->origin == TomlTable::Origin::dotted && table->scope.inline_table != nullptr);
    if (missing.size() > 1 && !written_inline)
        return insert_new_section(document, path, depth, value_text);
    const std::string nested_text = render_nested(missing.subspan(1), value_text);
    auto item_for = [&](std::span<const std::string> prefix) {
        std::vector<std::string> key(prefix.begin(), prefix.end());
        key.push_back(missing.front());
        return render_key_path(key) + " = " + nested_text;
    };
    switch (table->origin) {
    case TomlTable::Origin::root:
    case TomlTable::Origin::header:
        return insert_into_section(document, table->scope.section, item_for({}));
    case TomlTable::Origin::dotted:
        if (table->scope.inline_table)
            return insert_into_inline_table(*table->scope.inline_table, item_for(table->prefix),
                                            document.text());
        return insert_into_section(document, table->scope.section, item_for(table->prefix));
    case TomlTable::Origin::inline_literal:
        return insert_into_inline_table(*table->scope.inline_table, item_for({}), document.text());
    case TomlTable::Origin::implicit:
        return insert_under_new_header(document, path.first(depth), item_for({}));
    }
    return fail("unknown table form");
}

Result<TomlTextEdit> plan_string_insertion(const TomlDocument& document,
                                           std::span<const std::string> path,
                                           std::string_view value) {
    if (path.empty())
        return fail("an empty key path has no place");
    // The inline form for every missing level, as callers of this one rely on.
    const TomlTable* table = &document.root();
    std::size_t depth = 0;
    for (; depth < path.size(); ++depth) {
        const TomlNode* node = table->find(path[depth]);
        if (!node)
            break;
        if (!node->is_table())
            return plan_value_insertion(document, path, render_toml_string(value));
        table = node->table.get();
    }
    if (depth + 1 >= path.size())
        return plan_value_insertion(document, path, render_toml_string(value));
    std::vector<std::string> head(path.begin(), path.begin() + static_cast<long>(depth) + 1);
    return plan_value_insertion(document, head,
                                render_nested(path.subspan(depth + 1), render_toml_string(value)));
}

TomlTextEdit plan_array_element_removal(const TomlValue& array, std::size_t index) {
    const auto& elements = array.elements;
    if (elements.size() == 1)
        return {array.span.begin + 1, elements[0].span.end, ""};
    if (index + 1 == elements.size())
        return {elements[index - 1].span.end, elements[index].span.end, ""};
    return {elements[index].span.begin, elements[index + 1].span.begin, ""};
}

TomlTextEdit plan_section_header_removal(const TomlDocument& document, const TomlHeader& header) {
    TomlTextEdit edit = remove_lines(document, header.line);
    const std::string& text = document.text();
    const std::size_t floor = document.source().content_begin;
    const bool terminated =
        header.line.end > header.line.begin && text[header.line.end - 1] == '\n';
    if (!terminated)
        return edit;
    // The blank line written above the header: a line break right before it
    // that ends an empty line.
    std::size_t begin = edit.begin;
    if (begin > floor && text[begin - 1] == '\n') {
        std::size_t blank = begin - 1;
        if (blank > floor && text[blank - 1] == '\r')
            --blank;
        if (blank == floor || text[blank - 1] == '\n')
            edit.begin = blank;
    }
    return edit;
}

TomlTextEdit plan_entry_removal(const TomlDocument& document, const TomlEntrySite& site) {
    if (site.scope.inline_table)
        return remove_member(*site.scope.inline_table, *site.entry);
    return remove_lines(document, site.entry->line);
}

TomlTextEdit plan_header_removal(const TomlDocument& document, const TomlHeader& header) {
    return remove_lines(document, header.line);
}

std::string render_toml_key(std::string_view segment) {
    return is_bare_key(segment) ? std::string(segment) : render_toml_string(segment);
}

std::string render_toml_string_array(std::span<const std::string_view> items) {
    std::string out = "[";
    for (std::string_view item : items) {
        if (out.size() > 1)
            out += ", ";
        out += render_toml_string(item);
    }
    return out + "]";
}

std::string render_toml_string(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(c));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

} // namespace kestrelon
