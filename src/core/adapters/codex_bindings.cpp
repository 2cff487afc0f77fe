// The `codex` binding planner: the adapter's keys go into the key map of
// ~/.codex/config.toml (`tui` -> `keymap` -> context -> action), edited in
// place so that comments, order and spacing of the rest of the file stay.
//
// Codex takes a key map value as the whole list of keys for its action, so
// each entry the adapter writes lists the action's default keys before its
// own; without them Ctrl+J would stop inserting a new line.

#include "core/adapters/binding_plan.h"

#include "core/text/toml_document.h"
#include "core/text/toml_edit.h"
#include "core/text/utf8.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace kestrelon {
namespace {

// Codex's own default keys for the actions the adapter binds, from the
// Codex release below, each confirmed against its binary: binding another
// action of the context to one of them makes Codex report an ambiguity.
constexpr std::string_view kCodexDefaultsVersion = "0.177.3";
constexpr std::array<std::string_view, 5> kInsertNewlineDefaults{"ctrl-j", "ctrl-m", "enter",
                                                                 "shift-enter", "alt-enter"};
constexpr std::array<std::string_view, 1> kOpenTranscriptDefaults{"ctrl-t"};

struct CodexBinding {
    std::string_view context;
    std::string_view action;
    std::string_view key;
    std::span<const std::string_view> default_keys;
    // The keys earlier versions of the adapter wrote for the action.
    std::span<const std::string_view> retired_keys;
};

// Alt+Shift+letters reach Codex from every desktop and terminal: ESC N and
// kitty's CSI 110;4u both read as alt-shift-n. The function keys earlier
// versions used do not: KDE and GNOME send only the keys of the user's
// layout, and the stock layout's F13 key types XF86Tools. (F15 went before
// them: Codex reads the ESC[28~ of xterm and VTE terminals as F13.) Not
// Alt+Shift+o for the transcript: ESC O starts an SS3 sequence.
constexpr std::array<std::string_view, 1> kRetiredNewlineKeys{"f13"};
constexpr std::array<std::string_view, 2> kRetiredTranscriptKeys{"f14", "f15"};
const std::array kCodexBindings{
    CodexBinding{"editor", "insert_newline", "alt-shift-n", kInsertNewlineDefaults,
                 kRetiredNewlineKeys},
    CodexBinding{"global", "open_transcript", "alt-shift-r", kOpenTranscriptDefaults,
                 kRetiredTranscriptKeys},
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

// The value the adapter writes: the defaults, then its own key.
std::string entry_value(const CodexBinding& binding) {
    std::vector<std::string_view> keys(binding.default_keys.begin(), binding.default_keys.end());
    keys.push_back(binding.key);
    return render_toml_string_array(keys);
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

bool entry_holds(const TomlDocument& document, const CodexBinding& binding, std::string_view key) {
    const TomlNode* node = document.find(entry_path(binding));
    return node && value_matches(*node, key);
}

// The keys the adapter has written for the binding, current one first.
std::vector<std::string_view> adapter_keys(const CodexBinding& binding) {
    std::vector<std::string_view> keys{binding.key};
    keys.insert(keys.end(), binding.retired_keys.begin(), binding.retired_keys.end());
    return keys;
}

bool holds_retired_key(const TomlNode& node, const CodexBinding& binding) {
    return std::ranges::any_of(binding.retired_keys,
                               [&](std::string_view key) { return value_matches(node, key); });
}

// Reads a configuration: UTF-8 first, then TOML. Empty or blank text is
// an empty document already; text made only of characters that TOML does
// not count as white space (a form feed, say) is refused as invalid rather
// than silently dropped from the user's file.
Result<TomlDocument> read_codex_document(std::string_view content, std::string_view utf8_prefix,
                                         std::string_view toml_prefix) {
    if (Status utf8 = check_utf8(content); !utf8)
        return fail(std::string(utf8_prefix) + utf8.error());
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

Result<TomlDocument> reparse(std::string text, std::string_view prefix) {
    auto document = TomlDocument::parse(std::move(text));
    if (!document)
        return fail(std::string(prefix) + document.error());
    return document;
}

Result<std::string> add_missing_bindings(TomlDocument document) {
    for (const CodexBinding& binding : kCodexBindings) {
        const auto path = entry_path(binding);
        if (document.find(path))
            continue;
        auto edit = plan_value_insertion(document, path, entry_value(binding));
        if (!edit)
            return fail("Codex config has no place for " + join_toml_path(path) + ": " +
                        edit.error());
        document = TRY(reparse(apply_toml_edit(document.text(), *edit),
                               "Generated Codex config is invalid: "));
    }
    return document.text();
}

// Tables the adapter created that are empty again once its entries are
// gone: inline tables for levels the earlier content lacked (written by
// earlier versions of the adapter), the sections it writes for missing
// levels, and the header it writes for a table the earlier content only
// named through sub-table headers. Deepest first.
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
        if (table.origin != TomlTable::Origin::header)
            continue;
        const TomlSection& section = current.source().sections[table.scope.section];
        if (!section.entries.empty())
            continue;
        if (!before)
            return plan_section_header_removal(current, *section.header);
        if (before->origin == TomlTable::Origin::implicit)
            return plan_header_removal(current, *section.header);
    }
    return std::nullopt;
}

bool is_default_list(const TomlValue& array, std::size_t skipped,
                     std::span<const std::string_view> defaults) {
    std::vector<std::string_view> rest;
    for (std::size_t i = 0; i < array.elements.size(); ++i) {
        if (i == skipped)
            continue;
        if (array.elements[i].kind != TomlValue::Kind::string)
            return false;
        rest.push_back(array.elements[i].string);
    }
    return rest.empty() || std::ranges::equal(rest, defaults);
}

// The edit that takes the key out of the current entry, or nullopt when
// the entry does not hold it: a string entry goes (earlier versions wrote
// one), an array loses the key, and an array left holding just Codex's
// defaults goes as a whole, giving back a file without it.
std::optional<TomlTextEdit> key_removal(const TomlDocument& document, const CodexBinding& binding,
                                        std::string_view key) {
    const TomlNode* node = document.find(entry_path(binding));
    if (!node)
        return std::nullopt;
    if (node->kind == TomlNode::Kind::string)
        return node->value->string == key ? std::optional(plan_entry_removal(document, node->site))
                                          : std::nullopt;
    if (node->kind != TomlNode::Kind::array)
        return std::nullopt;
    const TomlValue& array = *node->value;
    for (std::size_t i = 0; i < array.elements.size(); ++i) {
        const TomlValue& element = array.elements[i];
        if (element.kind != TomlValue::Kind::string || element.string != key)
            continue;
        if (is_default_list(array, i, binding.default_keys))
            return plan_entry_removal(document, node->site);
        return plan_array_element_removal(array, i);
    }
    return std::nullopt;
}

// A leaf of a table: its key path and its value as written.
struct TomlLeaf {
    std::vector<std::string> path;
    std::string value_text;
};

void collect_leaves(const TomlTable& table, std::vector<std::string>& path, std::string_view text,
                    std::vector<TomlLeaf>& leaves) {
    for (const auto& [name, node] : table.entries) {
        path.push_back(name);
        if (node.is_table())
            collect_leaves(*node.table, path, text, leaves);
        else if (node.value)
            leaves.push_back(
                {path, std::string(text.substr(node.value->span.begin,
                                               node.value->span.end - node.value->span.begin))});
        path.pop_back();
    }
}

// The root line `tui = { ... }` of a file Codex refuses, if there is one.
std::optional<std::pair<std::size_t, std::size_t>> inline_tui_line(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        end = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(begin, end - begin);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos && line[first] == '[')
            return std::nullopt;
        if (first != std::string_view::npos && line.substr(first).starts_with("tui")) {
            std::string_view rest = line.substr(first + 3);
            rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
            if (rest.starts_with("=")) {
                rest.remove_prefix(1);
                rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
                if (rest.starts_with("{"))
                    return std::pair(begin, end);
            }
        }
        begin = end;
    }
    return std::nullopt;
}

// Earlier versions of the adapter wrote `tui = { keymap = { ... } }` into a
// file without a [tui] table; once the user adds a [tui] section, as Codex's
// documentation tells them to, the file holds `tui` twice and Codex refuses
// it. Such a file gets its inline table moved into standard tables, every
// entry kept (the user's section wins where both set one key). Any other
// text is returned as it is.
std::string untangle_inline_tui(std::string text) {
    if (TomlDocument::parse(text))
        return text;
    auto line = inline_tui_line(text);
    if (!line)
        return text;
    const std::string inline_text = text.substr(line->first, line->second - line->first);
    auto inline_document = TomlDocument::parse(inline_text);
    auto rest = TomlDocument::parse(text.substr(0, line->first) + text.substr(line->second));
    if (!inline_document || !rest)
        return text;
    std::vector<TomlLeaf> leaves;
    std::vector<std::string> path;
    collect_leaves(inline_document->root(), path, inline_document->text(), leaves);
    TomlDocument document = std::move(*rest);
    for (const TomlLeaf& leaf : leaves) {
        if (document.find(leaf.path))
            continue;
        auto edit = plan_value_insertion(document, leaf.path, leaf.value_text);
        if (!edit)
            return text;
        auto next = TomlDocument::parse(apply_toml_edit(document.text(), *edit));
        if (!next)
            return text;
        document = std::move(*next);
    }
    return document.text();
}

} // namespace

Result<BindingPlan> plan_codex_bindings(std::string_view content) {
    auto document = TRY(read_codex_document(
        content, "Codex config is not UTF-8: ", "Codex config is not valid TOML: "));
    BindingPlan plan;
    bool all_present = true;
    for (const CodexBinding& binding : kCodexBindings) {
        const TomlNode* existing = document.find(entry_path(binding));
        all_present = all_present && existing;
        if (existing && !value_matches(*existing, binding.key) &&
            holds_retired_key(*existing, binding)) {
            // An earlier version's entry: repair swaps the key.
            plan.outdated = true;
            plan.preview.push_back(preview_line(binding));
            continue;
        }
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
    plan.in_place = all_present && !plan.outdated;
    plan.content = TRY(add_missing_bindings(std::move(document)));
    TRY(with_context(check_utf8(plan.content), "Generated Codex config is not UTF-8"));
    TRY(with_context(check_toml(plan.content), "Generated Codex config is invalid"));
    return plan;
}

Result<std::string> strip_codex_bindings(std::string_view earlier, std::string_view current) {
    const auto original = TRY(read_codex_document(earlier, "Original Codex config is not UTF-8: ",
                                                  "Original Codex config is not valid TOML: "));
    auto document =
        TRY(read_codex_document(untangle_inline_tui(std::string(current)),
                                "Codex config is not UTF-8: ", "Codex config is not valid TOML: "));
    for (const CodexBinding& binding : kCodexBindings) {
        for (std::string_view key : adapter_keys(binding)) {
            if (entry_holds(original, binding, key))
                continue;
            if (auto edit = key_removal(document, binding, key))
                document = TRY(reparse(apply_toml_edit(document.text(), *edit),
                                       "Stripped Codex config is invalid: "));
        }
    }
    while (auto edit = next_pruning(original, document))
        document = TRY(
            reparse(apply_toml_edit(document.text(), *edit), "Stripped Codex config is invalid: "));
    return document.text();
}

std::string_view codex_defaults_version() {
    return kCodexDefaultsVersion;
}

} // namespace kestrelon
