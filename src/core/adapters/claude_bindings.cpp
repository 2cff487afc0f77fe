// The Claude Code key binding file, ~/.claude/keybindings.json: strict JSON,
// an object whose `bindings` array holds context blocks mapping key chords to
// commands. The whole document is re-serialised with sorted members.

#include "core/adapters/binding_plan.h"
#include "core/json_text.h"

#include <array>
#include <nlohmann/json.hpp>

namespace kestrelon {
namespace {

// Sorted members, as the tool itself writes the file.
using ClaudeJson = nlohmann::json;

struct ClaudeBinding {
    std::string_view context;
    std::string_view chord;
    std::string_view command;
};

constexpr std::array<ClaudeBinding, 5> kClaudeBindings{{
    {"Chat", "alt+shift+n", "chat:newline"},
    {"Global", "alt+shift+t", "app:toggleTodos"},
    {"Global", "alt+shift+o", "app:toggleTranscript"},
    {"Task", "alt+shift+b", "task:background"},
    {"Chat", "alt+shift+m", "chat:cycleMode"},
}};

constexpr std::string_view kSchemaAddress =
    "https://www.schemastore.org/claude-code-keybindings.json";
constexpr std::string_view kDocsAddress = "https://code.claude.com/docs/en/keybindings";

Result<ClaudeJson> parse_json(std::string_view text, std::string_view error_prefix) {
    // Pretty printing indents every level: a deep file would print to gigabytes.
    if (json_nested_too_deeply(text))
        return fail(std::string(error_prefix) + "nesting deeper than " +
                    std::to_string(kMaxJsonNesting) + " levels");
    try {
        return ClaudeJson::parse(text);
    } catch (const ClaudeJson::exception& error) {
        return fail(std::string(error_prefix) + error.what());
    }
}

Result<std::string> serialize(const ClaudeJson& document) {
    try {
        return document.dump(2, ' ', false);
    } catch (const ClaudeJson::exception& error) {
        return fail(std::string("Could not serialize Claude keybindings: ") + error.what());
    }
}

// The block's chord map when the element is an object with an object
// `bindings` member.
const ClaudeJson* chord_map(const ClaudeJson& block) {
    if (!block.is_object())
        return nullptr;
    auto found = block.find("bindings");
    if (found == block.end() || !found->is_object())
        return nullptr;
    return &*found;
}

bool has_context(const ClaudeJson& block, std::string_view context) {
    auto found = block.find("context");
    return found != block.end() && found->is_string() &&
           found->get_ref<const std::string&>() == context;
}

bool maps_to(const ClaudeJson& chords, std::string_view chord, std::string_view command) {
    auto found = chords.find(chord);
    return found != chords.end() && found->is_string() &&
           found->get_ref<const std::string&>() == command;
}

std::string context_name(const ClaudeJson& block) {
    auto found = block.find("context");
    if (found == block.end() || !found->is_string())
        return "unknown";
    return found->get<std::string>();
}

// The conflict line for a row whose chord some block binds to anything else.
std::optional<std::string> find_conflict(const ClaudeJson& blocks, const ClaudeBinding& row) {
    for (const ClaudeJson& block : blocks) {
        const ClaudeJson* chords = chord_map(block);
        if (!chords || !chords->contains(row.chord) || maps_to(*chords, row.chord, row.command))
            continue;
        return std::string(row.chord) + " is already bound in Claude context " +
               context_name(block);
    }
    return std::nullopt;
}

ClaudeJson& target_block(ClaudeJson& blocks, std::string_view context) {
    for (ClaudeJson& block : blocks)
        if (chord_map(block) && has_context(block, context))
            return block;
    blocks.push_back({{"context", context}, {"bindings", ClaudeJson::object()}});
    return blocks.back();
}

Result<ClaudeJson> planning_document(std::string_view content) {
    if (content.empty())
        return ClaudeJson{{"$schema", kSchemaAddress},
                          {"$docs", kDocsAddress},
                          {"bindings", ClaudeJson::array()}};
    auto document = TRY(parse_json(content, "Claude keybindings are not valid JSON: "));
    if (!document.is_object())
        return fail("Claude keybindings must be a JSON object");
    if (!document.contains("bindings"))
        document["bindings"] = ClaudeJson::array();
    if (!document["bindings"].is_array())
        return fail("Claude `bindings` must be an array");
    return document;
}

// Whether the earlier document already had the row exactly: then the binding
// is the user's and stripping leaves it alone.
bool user_had_binding(const ClaudeJson& earlier, const ClaudeBinding& row) {
    if (!earlier.is_object())
        return false;
    auto blocks = earlier.find("bindings");
    if (blocks == earlier.end() || !blocks->is_array())
        return false;
    for (const ClaudeJson& block : *blocks) {
        const ClaudeJson* chords = chord_map(block);
        if (chords && has_context(block, row.context) && maps_to(*chords, row.chord, row.command))
            return true;
    }
    return false;
}

} // namespace

Result<BindingPlan> plan_claude_bindings(std::string_view content) {
    ClaudeJson document = TRY(planning_document(content));
    ClaudeJson& blocks = document["bindings"];
    BindingPlan plan;
    for (const ClaudeBinding& row : kClaudeBindings) {
        if (auto conflict = find_conflict(blocks, row)) {
            plan.conflicts.push_back(std::move(*conflict));
            continue;
        }
        ClaudeJson& chords = target_block(blocks, row.context)["bindings"];
        if (!chords.contains(row.chord))
            chords[std::string(row.chord)] = row.command;
        plan.preview.push_back(std::string(row.context) + ": " + std::string(row.chord) + " → " +
                               std::string(row.command));
    }
    if (!plan.conflicts.empty()) {
        plan.content = std::string(content);
        return plan;
    }
    plan.content = TRY(serialize(document));
    TRY(parse_json(plan.content, "Generated Claude keybindings are invalid: "));
    return plan;
}

Result<std::string> strip_claude_bindings(std::string_view earlier, std::string_view current) {
    ClaudeJson earlier_document;
    if (!earlier.empty())
        earlier_document =
            TRY(parse_json(earlier, "Original Claude keybindings are not valid JSON: "));
    ClaudeJson document = TRY(parse_json(current, "Claude keybindings are not valid JSON: "));
    if (!document.is_object())
        return fail("Claude keybindings must be a JSON object");
    if (!document.contains("bindings") || !document["bindings"].is_array())
        return fail("Claude `bindings` must be an array");
    ClaudeJson& blocks = document["bindings"];
    for (const ClaudeBinding& row : kClaudeBindings) {
        if (user_had_binding(earlier_document, row))
            continue;
        for (ClaudeJson& block : blocks) {
            if (!chord_map(block) || !has_context(block, row.context))
                continue;
            ClaudeJson& chords = block["bindings"];
            if (maps_to(chords, row.chord, row.command))
                chords.erase(std::string(row.chord));
        }
    }
    return serialize(document);
}

} // namespace kestrelon
