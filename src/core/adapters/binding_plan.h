#pragma once

// The per-tool binding planners and strippers. A planner reads a tool's
// configuration bytes (empty when the file is absent) and yields the new
// content with the adapter's bindings added, the preview lines and the
// conflict lines; with conflicts the content is the input unchanged. A
// stripper takes the adapter's bindings out of the current content again,
// keeping every binding the earlier (pre-install) content already had.

#include "core/result.h"
#include "core/vocabulary.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

struct BindingPlan {
    std::string content;
    std::vector<std::string> preview;
    std::vector<std::string> conflicts;
    // Every binding of the tool's table is already in the content, as the
    // adapter writes it: nothing to add, nothing in conflict. An installed
    // adapter is judged by this, so that the tool's and the user's edits
    // elsewhere in the file keep it installed.
    bool in_place = false;
    // An entry holds the key an earlier version of the adapter wrote in
    // place of today's: not a conflict, and not in place either; repair
    // takes the old key out and puts today's in.
    bool outdated = false;
};

Result<BindingPlan> plan_claude_bindings(std::string_view content);
Result<std::string> strip_claude_bindings(std::string_view earlier, std::string_view current);

Result<BindingPlan> plan_gemini_bindings(std::string_view content);
Result<std::string> strip_gemini_bindings(std::string_view earlier, std::string_view current);
// The commands Gemini CLI knows, and the release they were taken from.
std::span<const std::string_view> gemini_commands();
std::string_view gemini_commands_version();

Result<BindingPlan> plan_codex_bindings(std::string_view content);
Result<std::string> strip_codex_bindings(std::string_view earlier, std::string_view current);
// The Codex release whose default keys the Codex entries list.
std::string_view codex_defaults_version();

// Dispatch by profile; `terminal` fails with
// "Terminal uses native bindings and has no adapter".
Result<BindingPlan> plan_bindings(Profile profile, std::string_view content);
Result<std::string> strip_installed_bindings(Profile profile, std::string_view earlier,
                                             std::string_view current);

} // namespace kestrelon
