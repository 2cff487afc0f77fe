// Placeholders for the Gemini and Codex planners until their own files land.
#include "core/adapters/binding_plan.h"

namespace kestrelon {

Result<BindingPlan> plan_gemini_bindings(std::string_view) {
    return fail("not built yet");
}
Result<std::string> strip_gemini_bindings(std::string_view, std::string_view) {
    return fail("not built yet");
}
Result<BindingPlan> plan_codex_bindings(std::string_view) {
    return fail("not built yet");
}
Result<std::string> strip_codex_bindings(std::string_view, std::string_view) {
    return fail("not built yet");
}

} // namespace kestrelon
