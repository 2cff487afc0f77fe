// The `codex` binding planner: the adapter's keys go into the key map of
// ~/.codex/config.toml (`tui` -> `keymap` -> context -> action), edited in
// place so that comments, order and spacing of the rest of the file stay.

#include "core/adapters/binding_plan.h"

#include "core/text/toml_document.h"
#include "core/text/toml_edit.h"
#include "core/text/utf8.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace kestrelon {
namespace {

struct CodexBinding {
    std::string_view context;
    std::string_view action;
    std::string_view key;
};

constexpr std::array kCodexBindings{
    CodexBinding{"editor", "insert_newline", "f13"},
    CodexBinding{"global", "open_transcript", "f15"},
};

std::vector<std::string> keymap_path() {
    return {"tui", "keymap"};
}

std::vector<std::string> context_path(const CodexBinding& binding) {
    return {"tui", "keymap", std::string(binding.context)};
}

std::vector<std::string> entry_path(const CodexBinding& binding) {
    return {"tui", "keymap", std::string(binding.context), std::string(binding.action)};
}

// A string equal to the key, or an array with such a string.
bool value_matches(const TomlNode& node, std::string_view key) {
    if (node.kind == TomlNode::Kind::string)
        return node.value->string == key;
    if (node.kind != TomlNode::Kind::array)
        return false;
    return std::ranges::any_of(node.value->elements, [&](const TomlValue& element) {
        return element.kind == TomlValue::Kind::string && element.string == key;
    });
}

bool entry_matches(const TomlDocument& document, const CodexBinding& binding) {
    const TomlNode* node = document.find(entry_path(binding));
    return node && value_matches(*node, binding.key);
}

// Reads a configuration: UTF-8 first, then TOML. Empty or blank text is
// an empty document already; text made only of characters that TOML does
// not count as white space (a form feed, say) is refused as invalid rather
// than silently dropped from the user's file.
Result<TomlDocument> read_codex_document(std::string_view content, std::string_view utf8_prefix,
                                         std::string_view toml_prefix) {
    if (auto error = utf8_error(content))
        return fail(std::string(utf8_prefix) + *error);
    auto document = TomlDocument::parse(std::string(content));
    if (!document)
        return fail(std::string(toml_prefix) + document.error());
    return document;
}

void collect_conflicts(const TomlDocument& document, const CodexBinding& binding,
                       std::vector<std::string>& conflicts) {
    const TomlTable* keymap = document.find_table(keymap_path());
    if (!keymap)
        return;
    for (const auto& [context, node] : keymap->entries) {
        if (!node.is_table())
            continue;
        for (const auto& [action, value] : node.table->entries) {
            if (context == binding.context && action == binding.action)
                continue;
            if (value_matches(value, binding.key))
                conflicts.push_back(std::string(binding.key) +
                                    " is already used by Codex tui.keymap." + context + "." +
                                    action);
        }
    }
}

std::string preview_line(const CodexBinding& binding) {
    return "tui.keymap." + std::string(binding.context) + "." + std::string(binding.action) +
           " = \"" + std::string(binding.key) + "\"";
}

Result<std::string> add_missing_bindings(TomlDocument document) {
    for (const CodexBinding& binding : kCodexBindings) {
        const auto path = entry_path(binding);
        if (document.find(path))
            continue;
        auto edit = plan_string_insertion(document, path, binding.key);
        if (!edit)
            return fail("Codex config has no place for " + join_toml_path(path) + ": " +
                        edit.error());
        auto next = TomlDocument::parse(apply_toml_edit(document.text(), *edit));
        if (!next)
            return fail("Generated Codex config is invalid: " + next.error());
        document = std::move(*next);
    }
    return document.text();
}

// Tables the adapter created that are empty again once its entries are
// gone: inline tables for levels the earlier content lacked, and the header
// it writes for a table the earlier content only named through sub-table
// headers. Deepest first.
std::optional<TomlTextEdit> next_pruning(const TomlDocument& earlier, const TomlDocument& current) {
    std::vector<std::vector<std::string>> paths;
    for (const CodexBinding& binding : kCodexBindings)
        paths.push_back(context_path(binding));
    paths.push_back(keymap_path());
    paths.push_back({"tui"});
    for (const auto& path : paths) {
        const TomlNode* node = current.find(path);
        if (!node || !node->is_table())
            continue;
        const TomlTable& table = *node->table;
        const TomlTable* before = earlier.find_table(path);
        if (table.origin == TomlTable::Origin::inline_literal && table.entries.empty() && !before)
            return plan_entry_removal(current, node->site);
        if (table.origin == TomlTable::Origin::header && before &&
            before->origin == TomlTable::Origin::implicit) {
            const TomlSection& section = current.source().sections[table.scope.section];
            if (section.entries.empty())
                return plan_header_removal(current, *section.header);
        }
    }
    return std::nullopt;
}

Result<TomlDocument> reparse_stripped(std::string text) {
    auto document = TomlDocument::parse(std::move(text));
    if (!document)
        return fail("Stripped Codex config is invalid: " + document.error());
    return document;
}

} // namespace

Result<BindingPlan> plan_codex_bindings(std::string_view content) {
    auto document = TRY(read_codex_document(
        content, "Codex config is not UTF-8: ", "Codex config is not valid TOML: "));
    BindingPlan plan;
    for (const CodexBinding& binding : kCodexBindings) {
        const TomlNode* existing = document.find(entry_path(binding));
        if (existing && !value_matches(*existing, binding.key)) {
            plan.conflicts.push_back("Codex tui.keymap." + std::string(binding.context) + "." +
                                     std::string(binding.action) +
                                     " already has a different binding");
            continue;
        }
        collect_conflicts(document, binding, plan.conflicts);
        plan.preview.push_back(preview_line(binding));
    }
    if (!plan.conflicts.empty()) {
        plan.content = std::string(content);
        return plan;
    }
    plan.content = TRY(add_missing_bindings(std::move(document)));
    if (auto error = utf8_error(plan.content))
        return fail("Generated Codex config is not UTF-8: " + *error);
    if (auto status = check_toml(plan.content); !status)
        return fail("Generated Codex config is invalid: " + status.error());
    return plan;
}

Result<std::string> strip_codex_bindings(std::string_view earlier, std::string_view current) {
    const auto original = TRY(read_codex_document(earlier, "Original Codex config is not UTF-8: ",
                                                  "Original Codex config is not valid TOML: "));
    auto document = TRY(read_codex_document(
        current, "Codex config is not UTF-8: ", "Codex config is not valid TOML: "));
    for (const CodexBinding& binding : kCodexBindings) {
        if (entry_matches(original, binding))
            continue;
        const TomlNode* node = document.find(entry_path(binding));
        if (!node || node->kind != TomlNode::Kind::string || node->value->string != binding.key)
            continue;
        document = TRY(reparse_stripped(
            apply_toml_edit(document.text(), plan_entry_removal(document, node->site))));
    }
    while (auto edit = next_pruning(original, document))
        document = TRY(reparse_stripped(apply_toml_edit(document.text(), *edit)));
    return document.text();
}

} // namespace kestrelon
