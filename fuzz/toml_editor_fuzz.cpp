// Parses, plans and strips arbitrary bytes as a Codex configuration. None of
// it may crash, and the editor must keep the user's document: a plan without
// conflicts, stripped again with the input as the earlier content, gives the
// input back byte for byte; a plan with conflicts leaves the content alone;
// stripping a document against itself changes nothing. Whatever toml++
// accepts, the source map must read the same way.

#include "core/adapters/binding_plan.h"
#include "core/text/toml_document.h"

#include <toml++/toml.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace kestrelon;

// The first byte picks a start that leads into the key map, so that the
// fuzzer spends its time near the tables the planner edits.
constexpr std::array<std::string_view, 8> kStarts{
    "",
    "[tui.keymap.editor]\n",
    "tui = { ",
    "[tui]\nkeymap.",
    "tui.keymap.",
    "[tui.keymap]\n",
    "[tui.keymap.global]\n",
    "tui = { keymap = { ",
};

void require(bool condition) {
    if (!condition)
        std::abort();
}

void require_same_tables(const TomlTable& ours, const toml::table& theirs) {
    require(ours.entries.size() == theirs.size());
    for (const auto& [name, node] : ours.entries) {
        const toml::node* other = theirs.get(name);
        require(other != nullptr);
        switch (node.kind) {
        case TomlNode::Kind::table:
            require(other->is_table());
            require_same_tables(*node.table, *other->as_table());
            break;
        case TomlNode::Kind::array_of_tables:
            require(other->is_array_of_tables());
            require(node.tables.size() == other->as_array()->size());
            for (std::size_t i = 0; i < node.tables.size(); ++i)
                require_same_tables(*node.tables[i], *other->as_array()->get(i)->as_table());
            break;
        case TomlNode::Kind::string:
            require(other->value<std::string>() == node.value->string);
            break;
        case TomlNode::Kind::array:
            require(other->is_array());
            require(other->as_array()->size() == node.value->elements.size());
            break;
        case TomlNode::Kind::other:
            require(!other->is_table() && !other->is_array() && !other->is_string());
            break;
        }
    }
}

void check_source_map(const std::string& input) {
    toml::table theirs;
    try {
        theirs = toml::parse(input);
    } catch (const toml::parse_error&) {
        return;
    }
    auto ours = TomlDocument::parse(input);
    require(ours.has_value());
    require_same_tables(ours->root(), theirs);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string input = std::string(kStarts[data[0] % kStarts.size()]) +
                              std::string(reinterpret_cast<const char*>(data) + 1, size - 1);

    check_source_map(input);

    auto plan = plan_codex_bindings(input);
    if (plan) {
        if (!plan->conflicts.empty()) {
            require(plan->content == input);
        } else {
            require(check_toml(plan->content).has_value());
            auto stripped = strip_codex_bindings(input, plan->content);
            require(stripped.has_value() && *stripped == input);
        }
    }

    auto self = strip_codex_bindings(input, input);
    require(!self || *self == input);
    (void)strip_codex_bindings("", input);
    return 0;
}
