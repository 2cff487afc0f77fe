#include "core/adapters/binding_plan.h"

namespace kestrelon {
namespace {

constexpr std::string_view kNoAdapter = "Terminal uses native bindings and has no adapter";

} // namespace

Result<BindingPlan> plan_bindings(Profile profile, std::string_view content) {
    switch (profile) {
    case Profile::Claude:
        return plan_claude_bindings(content);
    case Profile::Gemini:
        return plan_gemini_bindings(content);
    case Profile::Codex:
        return plan_codex_bindings(content);
    case Profile::Terminal:
        break;
    }
    return fail(std::string(kNoAdapter));
}

Result<std::string> strip_installed_bindings(Profile profile, std::string_view earlier,
                                             std::string_view current) {
    switch (profile) {
    case Profile::Claude:
        return strip_claude_bindings(earlier, current);
    case Profile::Gemini:
        return strip_gemini_bindings(earlier, current);
    case Profile::Codex:
        return strip_codex_bindings(earlier, current);
    case Profile::Terminal:
        break;
    }
    return fail(std::string(kNoAdapter));
}

} // namespace kestrelon
