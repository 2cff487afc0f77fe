// The Gemini CLI key binding file (~/.gemini/keybindings.json) is an array of
// {"key", "command"} objects written as JSON with comments. The adapter edits
// it in place, appending and removing whole elements, so that the user's
// comments, layout and other bindings survive untouched.

#include "core/adapters/binding_plan.h"
#include "core/json.h"
#include "core/text/comment_json_check.h"
#include "core/text/jsonc_array_edit.h"
#include "core/text/jsonc_document.h"
#include "core/text/jsonc_value.h"
#include "core/text/utf8.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {
namespace {

struct GeminiBinding {
    std::string_view key;
    std::string_view command;
};

// Alt+Shift+letter reaches Gemini in every terminal measured (xterm with the
// engine's Escape first); F13-F18 do not: kitty sends them as ESC[57376u...,
// which Gemini reads as private-use characters. Not Alt+Shift+o: ESC O is
// the start of an SS3 sequence to Gemini.
constexpr std::array<GeminiBinding, 6> kGeminiBindings{{
    {"alt+shift+n", "input.newline"},
    {"alt+shift+t", "app.showFullTodos"},
    {"alt+shift+r", "app.showMoreLines"},
    {"alt+shift+b", "background.toggleList"},
    {"alt+shift+d", "app.showErrorDetails"},
    {"alt+shift+m", "app.cycleApprovalMode"},
}};

// What earlier versions of the adapter wrote, row for row: taken out by
// repair and restore, and an install holding them is outdated.
constexpr std::array<GeminiBinding, 6> kRetiredGeminiBindings{{
    {"f13", "input.newline"},
    {"f14", "app.showFullTodos"},
    {"f15", "app.showMoreLines"},
    {"f16", "background.toggleList"},
    {"f17", "app.showErrorDetails"},
    {"f18", "app.cycleApprovalMode"},
}};

// The commands Gemini CLI 0.61.0 knows (its `Command` enumeration). Gemini
// ignores its whole key binding file when one element names another, so a
// file with an unknown command would silently drop the adapter's entries.
constexpr std::string_view kGeminiCommandsVersion = "0.61.0";
constexpr std::array<std::string_view, 79> kGeminiCommands{"basic.confirm",
                                                           "basic.cancel",
                                                           "basic.quit",
                                                           "basic.exit",
                                                           "cursor.home",
                                                           "cursor.end",
                                                           "cursor.up",
                                                           "cursor.down",
                                                           "cursor.left",
                                                           "cursor.right",
                                                           "cursor.wordLeft",
                                                           "cursor.wordRight",
                                                           "edit.deleteRightAll",
                                                           "edit.deleteLeftAll",
                                                           "edit.clear",
                                                           "edit.deleteWordLeft",
                                                           "edit.deleteWordRight",
                                                           "edit.deleteLeft",
                                                           "edit.deleteRight",
                                                           "edit.undo",
                                                           "edit.redo",
                                                           "scroll.up",
                                                           "scroll.down",
                                                           "scroll.home",
                                                           "scroll.end",
                                                           "scroll.pageUp",
                                                           "scroll.pageDown",
                                                           "history.previous",
                                                           "history.next",
                                                           "history.search.start",
                                                           "history.search.submit",
                                                           "history.search.accept",
                                                           "nav.up",
                                                           "nav.down",
                                                           "nav.dialog.up",
                                                           "nav.dialog.down",
                                                           "nav.dialog.next",
                                                           "nav.dialog.previous",
                                                           "suggest.accept",
                                                           "suggest.focusPrevious",
                                                           "suggest.focusNext",
                                                           "suggest.expand",
                                                           "suggest.collapse",
                                                           "input.submit",
                                                           "input.queueMessage",
                                                           "input.newline",
                                                           "input.openExternalEditor",
                                                           "input.deprecatedOpenExternalEditor",
                                                           "input.paste",
                                                           "app.showErrorDetails",
                                                           "app.showFullTodos",
                                                           "app.showIdeContextDetail",
                                                           "app.toggleMarkdown",
                                                           "app.toggleCopyMode",
                                                           "app.toggleMouseMode",
                                                           "app.toggleYolo",
                                                           "app.cycleApprovalMode",
                                                           "app.showMoreLines",
                                                           "app.expandPaste",
                                                           "app.focusShellInput",
                                                           "app.unfocusShellInput",
                                                           "app.clearScreen",
                                                           "app.restart",
                                                           "app.suspend",
                                                           "app.showShellUnfocusWarning",
                                                           "app.voiceModePTT",
                                                           "background.escape",
                                                           "background.select",
                                                           "background.toggle",
                                                           "background.toggleList",
                                                           "background.kill",
                                                           "background.unfocus",
                                                           "background.unfocusList",
                                                           "background.unfocusWarning",
                                                           "extension.update",
                                                           "extension.link",
                                                           "app.dumpFrame",
                                                           "app.startRecording",
                                                           "app.stopRecording"};

constexpr std::string_view kRejected = "Gemini would ignore its keybindings file: ";

bool known_command(std::string_view command) {
    // A leading '-' removes a default key from the command.
    if (command.starts_with('-'))
        command.remove_prefix(1);
    return std::ranges::find(kGeminiCommands, command) != kGeminiCommands.end();
}

// What Gemini's loader checks for each element before it uses any: an object
// whose `command` is a string naming a known command and whose `key` is a
// string. Other members do not matter.
std::optional<std::string> element_problem(const Json& element) {
    if (!element.is_object())
        return "is not an object";
    const auto command = element.find("command");
    if (command == element.end() || !command->is_string())
        return "has no string `command`";
    const std::string& name = command->get_ref<const std::string&>();
    if (!known_command(name))
        return "names the command \"" + name + "\", which Gemini CLI " +
               std::string(kGeminiCommandsVersion) + " does not know";
    const auto key = element.find("key");
    if (key == element.end() || !key->is_string())
        return "has no string `key`";
    return std::nullopt;
}

Status check_gemini_would_read(std::string_view content, const std::vector<Json>& elements) {
    TRY(with_context(check_comment_json(content),
                     std::string(kRejected) + "it is not JSON as Gemini reads it (JSON with "
                                              "comments and trailing commas)"));
    for (std::size_t index = 0; index < elements.size(); ++index)
        if (auto problem = element_problem(elements[index]))
            return fail(std::string(kRejected) + "element " + std::to_string(index + 1) + " " +
                        *problem);
    return {};
}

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

// Whether the element binds one of the rows and the earlier content did not
// bind that row: then the adapter added it.
bool removable(const Json& element, const std::vector<Json>& earlier_elements,
               std::span<const GeminiBinding> rows) {
    return std::ranges::any_of(rows, [&](const GeminiBinding& row) {
        return binds(element, row) && !any_binds(earlier_elements, row);
    });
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
    TRY(with_context(check_utf8(content), "Generated Gemini keybindings are not UTF-8"));
    JsoncDocument document =
        TRY(parse_keybindings(content, "Generated Gemini keybindings are invalid: "));
    if (!document.root() || document.root()->kind != JsoncNodeKind::Array)
        return fail("Generated Gemini keybindings are not an array");
    return {};
}

} // namespace

std::span<const std::string_view> gemini_commands() {
    return kGeminiCommands;
}

std::string_view gemini_commands_version() {
    return kGeminiCommandsVersion;
}

Result<BindingPlan> plan_gemini_bindings(std::string_view content) {
    TRY(with_context(check_utf8(content), "Gemini keybindings are not UTF-8"));
    JsoncDocument document = TRY(parse_keybindings(is_blank(content) ? "[]" : content,
                                                   "Gemini keybindings are not valid JSONC: "));
    JsoncNode* array = TRY(root_array(document));
    const std::vector<Json> elements = element_values(*array);
    if (!is_blank(content))
        TRY(check_gemini_would_read(content, elements));

    BindingPlan plan;
    std::vector<GeminiBinding> missing;
    plan.outdated = std::ranges::any_of(
        kRetiredGeminiBindings, [&](const GeminiBinding& row) { return any_binds(elements, row); });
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
    plan.in_place = missing.empty() && !plan.outdated;
    for (const GeminiBinding& row : missing) {
        const Json binding = {{"command", row.command}, {"key", row.key}};
        TRY(with_context(append_array_element(document, *array, binding),
                         "Generated Gemini keybindings are invalid"));
    }
    plan.content = document.print();
    TRY(check_generated(plan.content));
    return plan;
}

Result<std::string> strip_gemini_bindings(std::string_view earlier, std::string_view current) {
    TRY(with_context(check_utf8(earlier), "Original Gemini keybindings are not UTF-8"));
    std::vector<Json> earlier_elements;
    if (!is_blank(earlier)) {
        JsoncDocument original =
            TRY(parse_keybindings(earlier, "Original Gemini keybindings are not valid JSONC: "));
        if (original.root() && original.root()->kind == JsoncNodeKind::Array)
            earlier_elements = element_values(*original.root());
    }

    TRY(with_context(check_utf8(current), "Gemini keybindings are not UTF-8"));
    JsoncDocument document =
        TRY(parse_keybindings(current, "Gemini keybindings are not valid JSONC: "));
    JsoncNode* array = TRY(root_array(document));
    const std::vector<Json> elements = element_values(*array);
    // From the back, so that the indices of the elements still to visit hold.
    for (std::size_t index = elements.size(); index-- > 0;) {
        if (removable(elements[index], earlier_elements, kGeminiBindings) ||
            removable(elements[index], earlier_elements, kRetiredGeminiBindings))
            TRY(remove_array_element(*array, index));
    }
    return document.print();
}

} // namespace kestrelon
