// The Gemini CLI key binding file (~/.gemini/keybindings.json) is an array of
// {"key", "command"} objects written as JSON with comments. The adapter edits
// it in place, appending and removing whole elements, so that the user's
// comments, layout and other bindings survive untouched.

#include "core/adapters/binding_plan.h"
#include "core/json.h"
#include "core/text/jsonc_array_edit.h"
#include "core/text/jsonc_document.h"
#include "core/text/jsonc_value.h"
#include "core/text/utf8.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {
namespace {

struct GeminiBinding {
    std::string_view key;
    std::string_view command;
};

constexpr std::array<GeminiBinding, 6> kGeminiBindings{{
    {"f13", "input.newline"},
    {"f14", "app.showFullTodos"},
    {"f15", "app.showMoreLines"},
    {"f16", "background.toggleList"},
    {"f17", "app.showErrorDetails"},
    {"f18", "app.cycleApprovalMode"},
}};

bool is_blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

bool has_string(const Json& object, std::string_view name, std::string_view want) {
    const auto member = object.find(name);
    return member != object.end() && member->is_string() &&
           member->get_ref<const std::string&>() == want;
}

// An element that binds the row's key to the row's command, whatever else it holds.
bool binds(const Json& element, const GeminiBinding& row) {
    return element.is_object() && has_string(element, "key", row.key) &&
           has_string(element, "command", row.command);
}

bool any_binds(const std::vector<Json>& elements, const GeminiBinding& row) {
    for (const Json& element : elements) {
        if (binds(element, row))
            return true;
    }
    return false;
}

// The conflict line for the first element that gives the row's key another
// command, or "" when there is none.
std::string conflict_line(const std::vector<Json>& elements, const GeminiBinding& row) {
    for (const Json& element : elements) {
        if (!element.is_object() || !has_string(element, "key", row.key) ||
            has_string(element, "command", row.command))
            continue;
        const auto command = element.find("command");
        const std::string bound = command != element.end() && command->is_string()
                                      ? command->get<std::string>()
                                      : "an unknown command";
        return std::string(row.key) + " is already bound to " + bound + " in Gemini";
    }
    return "";
}

Result<JsoncDocument> parse_keybindings(std::string_view text, std::string_view error_prefix) {
    Result<JsoncDocument> document = JsoncDocument::parse(text);
    if (!document)
        return fail(std::string(error_prefix) + document.error());
    return document;
}

Result<JsoncNode*> root_array(JsoncDocument& document) {
    JsoncNode* root = document.root();
    if (!root || root->kind != JsoncNodeKind::Array)
        return fail("Gemini keybindings must be a JSONC array");
    return root;
}

std::vector<Json> element_values(const JsoncNode& array) {
    std::vector<Json> values;
    for (const JsoncNode* element : array.nodes())
        values.push_back(jsonc_to_json(*element));
    return values;
}

Status check_generated(std::string_view content) {
    if (auto error = utf8_error(content))
        return fail("Generated Gemini keybindings are not UTF-8: " + *error);
    JsoncDocument document =
        TRY(parse_keybindings(content, "Generated Gemini keybindings are invalid: "));
    if (!document.root() || document.root()->kind != JsoncNodeKind::Array)
        return fail("Generated Gemini keybindings are not an array");
    return {};
}

} // namespace

Result<BindingPlan> plan_gemini_bindings(std::string_view content) {
    if (auto error = utf8_error(content))
        return fail("Gemini keybindings are not UTF-8: " + *error);
    JsoncDocument document = TRY(parse_keybindings(is_blank(content) ? "[]" : content,
                                                   "Gemini keybindings are not valid JSONC: "));
    JsoncNode* array = TRY(root_array(document));
    const std::vector<Json> elements = element_values(*array);

    BindingPlan plan;
    std::vector<GeminiBinding> missing;
    for (const GeminiBinding& row : kGeminiBindings) {
        if (std::string conflict = conflict_line(elements, row); !conflict.empty()) {
            plan.conflicts.push_back(std::move(conflict));
            continue;
        }
        if (!any_binds(elements, row))
            missing.push_back(row);
        plan.preview.push_back(std::string(row.key) + " → " + std::string(row.command));
    }
    if (!plan.conflicts.empty()) {
        plan.content = std::string(content);
        return plan;
    }
    for (const GeminiBinding& row : missing) {
        const Json binding = {{"command", row.command}, {"key", row.key}};
        if (Status appended = append_array_element(document, *array, binding); !appended)
            return fail("Generated Gemini keybindings are invalid: " + appended.error());
    }
    plan.content = document.print();
    TRY(check_generated(plan.content));
    return plan;
}

Result<std::string> strip_gemini_bindings(std::string_view earlier, std::string_view current) {
    if (auto error = utf8_error(earlier))
        return fail("Original Gemini keybindings are not UTF-8: " + *error);
    std::vector<Json> earlier_elements;
    if (!is_blank(earlier)) {
        JsoncDocument original =
            TRY(parse_keybindings(earlier, "Original Gemini keybindings are not valid JSONC: "));
        if (original.root() && original.root()->kind == JsoncNodeKind::Array)
            earlier_elements = element_values(*original.root());
    }

    if (auto error = utf8_error(current))
        return fail("Gemini keybindings are not UTF-8: " + *error);
    JsoncDocument document =
        TRY(parse_keybindings(current, "Gemini keybindings are not valid JSONC: "));
    JsoncNode* array = TRY(root_array(document));
    const std::vector<Json> elements = element_values(*array);
    // From the back, so that the indices of the elements still to visit hold.
    for (std::size_t index = elements.size(); index-- > 0;) {
        for (const GeminiBinding& row : kGeminiBindings) {
            if (!binds(elements[index], row) || any_binds(earlier_elements, row))
                continue;
            TRY(remove_array_element(*array, index));
            break;
        }
    }
    return document.print();
}

} // namespace kestrelon
