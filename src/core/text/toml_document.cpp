#include "core/text/toml_document.h"

#include <toml++/toml.h>

#include <algorithm>
#include <exception>

namespace kestrelon {
namespace {

// The text of 1-based line `number`, without its line break.
std::string_view line_text(std::string_view text, std::size_t number) {
    std::size_t begin = 0;
    for (std::size_t line = 1; line < number; ++line) {
        const std::size_t newline = text.find('\n', begin);
        if (newline == std::string_view::npos)
            return {};
        begin = newline + 1;
    }
    std::string_view line = text.substr(begin);
    line = line.substr(0, line.find('\n'));
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

// The echoed source line must not carry control characters (a NUL would cut
// the message short in C interfaces): each becomes U+FFFD.
std::string printable(std::string_view line) {
    std::string out;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F)
            out += "\uFFFD";
        else
            out += c;
    }
    return out;
}

std::string describe_parse_error(std::string_view text, const toml::parse_error& error) {
    const auto& where = error.source().begin;
    const std::string number = std::to_string(where.line);
    const std::string gutter(number.size(), ' ');
    const std::size_t marker = where.column > 0 ? where.column - 1 : 0;
    std::string out =
        "TOML parse error at line " + number + ", column " + std::to_string(where.column) + "\n";
    out += gutter + " |\n";
    out += number + " | " + printable(line_text(text, where.line)) + "\n";
    out += gutter + " | " + std::string(marker, ' ') + "^\n";
    out += error.description();
    return out;
}

// Builds the tables of a document from its source map, section by section.
class TableBuilder {
public:
    explicit TableBuilder(const TomlSourceMap& source) : source_(source) {}

    Status build(TomlTable& root) {
        root.origin = TomlTable::Origin::root;
        for (std::size_t index = 0; index < source_.sections.size(); ++index) {
            const TomlSection& section = source_.sections[index];
            TomlTable* table = &root;
            if (section.header) {
                auto opened = open_header(root, *section.header, index);
                if (!opened)
                    return std::unexpected(opened.error());
                table = *opened;
            }
            for (const TomlKeyValue& entry : section.entries)
                if (auto status = add_entry(*table, TomlScope{nullptr, index}, {}, entry); !status)
                    return status;
        }
        return {};
    }

private:
    static std::unique_ptr<TomlTable> new_table(TomlTable::Origin origin, TomlScope scope,
                                                std::vector<std::string> prefix = {}) {
        auto table = std::make_unique<TomlTable>();
        table->origin = origin;
        table->scope = scope;
        table->prefix = std::move(prefix);
        return table;
    }

    static TomlNode table_node(std::unique_ptr<TomlTable> table) {
        TomlNode node;
        node.kind = TomlNode::Kind::table;
        node.table = std::move(table);
        return node;
    }

    // The table a header path walks into: an array of tables stands for
    // its last element.
    static TomlTable* descend(TomlNode& node) {
        if (node.kind == TomlNode::Kind::table)
            return node.table.get();
        if (node.kind == TomlNode::Kind::array_of_tables && !node.tables.empty())
            return node.tables.back().get();
        return nullptr;
    }

    Result<TomlTable*> open_header(TomlTable& root, const TomlHeader& header, std::size_t index) {
        const TomlScope scope{nullptr, index};
        const auto& segments = header.key.segments;
        TomlTable* table = &root;
        for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
            TomlNode* node = table->find(segments[i]);
            if (!node) {
                table->entries.emplace_back(segments[i],
                                            table_node(new_table(TomlTable::Origin::implicit, {})));
                node = &table->entries.back().second;
            }
            table = descend(*node);
            if (!table)
                return fail("a table header runs through a value");
        }
        const std::string& last = segments.back();
        TomlNode* node = table->find(last);
        if (header.array_of_tables) {
            if (!node) {
                TomlNode array;
                array.kind = TomlNode::Kind::array_of_tables;
                table->entries.emplace_back(last, std::move(array));
                node = &table->entries.back().second;
            }
            if (node->kind != TomlNode::Kind::array_of_tables)
                return fail("an array of tables reuses a name");
            node->tables.push_back(new_table(TomlTable::Origin::header, scope));
            return node->tables.back().get();
        }
        if (!node) {
            table->entries.emplace_back(last,
                                        table_node(new_table(TomlTable::Origin::header, scope)));
            return table->entries.back().second.table.get();
        }
        if (!node->is_table() || node->table->origin != TomlTable::Origin::implicit)
            return fail("a table is defined twice");
        node->table->origin = TomlTable::Origin::header;
        node->table->scope = scope;
        return node->table.get();
    }

    Status add_entry(TomlTable& into, TomlScope scope, std::vector<std::string> prefix,
                     const TomlKeyValue& entry) {
        const auto& segments = entry.key.segments;
        TomlTable* table = &into;
        for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
            prefix.push_back(segments[i]);
            TomlNode* node = table->find(segments[i]);
            if (!node) {
                table->entries.emplace_back(
                    segments[i], table_node(new_table(TomlTable::Origin::dotted, scope, prefix)));
                node = &table->entries.back().second;
            }
            if (!node->is_table())
                return fail("a dotted key runs through a value");
            table = node->table.get();
        }
        if (table->find(segments.back()))
            return fail("a key is defined twice");
        TomlNode node;
        node.value = &entry.value;
        node.site = TomlEntrySite{scope, &entry};
        switch (entry.value.kind) {
        case TomlValue::Kind::inline_table: {
            node.kind = TomlNode::Kind::table;
            node.table = new_table(TomlTable::Origin::inline_literal, TomlScope{&entry.value, 0});
            for (const TomlKeyValue& member : entry.value.members)
                if (auto status = add_entry(*node.table, node.table->scope, {}, member); !status)
                    return status;
            break;
        }
        case TomlValue::Kind::string:
            node.kind = TomlNode::Kind::string;
            break;
        case TomlValue::Kind::array:
            node.kind = TomlNode::Kind::array;
            break;
        case TomlValue::Kind::other:
            node.kind = TomlNode::Kind::other;
            break;
        }
        table->entries.emplace_back(segments.back(), std::move(node));
        return {};
    }

    const TomlSourceMap& source_;
};

} // namespace

Status check_toml(std::string_view text) {
    try {
        (void)toml::parse(text);
        return {};
    } catch (const toml::parse_error& error) {
        return fail(describe_parse_error(text, error));
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

TomlNode::TomlNode() = default;
TomlNode::TomlNode(TomlNode&&) noexcept = default;
TomlNode& TomlNode::operator=(TomlNode&&) noexcept = default;
TomlNode::~TomlNode() = default;

const TomlNode* TomlTable::find(std::string_view name) const {
    auto it = std::ranges::find_if(entries, [&](const auto& entry) { return entry.first == name; });
    return it == entries.end() ? nullptr : &it->second;
}

TomlNode* TomlTable::find(std::string_view name) {
    auto it = std::ranges::find_if(entries, [&](const auto& entry) { return entry.first == name; });
    return it == entries.end() ? nullptr : &it->second;
}

Result<TomlDocument> TomlDocument::parse(std::string text) {
    TRY(check_toml(text));
    TomlSourceMap source = TRY(with_context(map_toml_source(text), "unreadable TOML layout"));
    TomlDocument document;
    document.text_ = std::move(text);
    document.source_ = std::make_unique<TomlSourceMap>(std::move(source));
    document.root_ = std::make_unique<TomlTable>();
    TRY(with_context(TableBuilder(*document.source_).build(*document.root_),
                     "unreadable TOML layout"));
    return document;
}

const TomlNode* TomlDocument::find(std::span<const std::string> path) const {
    const TomlTable* table = root_.get();
    for (std::size_t i = 0; i < path.size(); ++i) {
        const TomlNode* node = table->find(path[i]);
        if (!node || i + 1 == path.size())
            return node;
        if (!node->is_table())
            return nullptr;
        table = node->table.get();
    }
    return nullptr;
}

const TomlTable* TomlDocument::find_table(std::span<const std::string> path) const {
    if (path.empty())
        return root_.get();
    const TomlNode* node = find(path);
    return node && node->is_table() ? node->table.get() : nullptr;
}

std::string join_toml_path(std::span<const std::string> path) {
    std::string out;
    for (const std::string& segment : path) {
        if (!out.empty())
            out += '.';
        out += segment;
    }
    return out;
}

} // namespace kestrelon
