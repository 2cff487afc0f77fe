// Parses, plans and strips arbitrary bytes as a Codex configuration. None of
// it may crash, and the editor must keep the user's document: a plan without
// conflicts, stripped again with the input as the earlier content, gives the
// input back byte for byte; a plan with conflicts leaves the content alone;
// stripping a document against itself changes nothing.

#include "core/adapters/binding_plan.h"
#include "core/text/toml_document.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrelon;
    if (size == 0)
        return 0;
    const std::string input = std::string(kStarts[data[0] % kStarts.size()]) +
                              std::string(reinterpret_cast<const char*>(data) + 1, size - 1);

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
