// The Claude planner and stripper and the manifest reader over arbitrary
// bytes: no crash, and a successful plan is a fixed point of planning.

#include "core/adapters/binding_plan.h"
#include "core/adapters/manifest.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrelon;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)parse_manifest(input);
    auto plan = plan_claude_bindings(input);
    if (!plan || !plan->conflicts.empty())
        return 0;
    auto again = plan_claude_bindings(plan->content);
    if (!again || again->content != plan->content || !again->conflicts.empty())
        std::abort();
    if (!strip_claude_bindings(input, plan->content))
        std::abort();
    return 0;
}
