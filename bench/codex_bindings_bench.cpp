// Planning and stripping the Codex key map over a typical configuration and
// over a large one (each pass parses the whole file with toml++ and maps it).

#include "core/adapters/binding_plan.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace kestrelon;

const std::string kTypical = R"(# Codex CLI configuration
model = "gpt-5-codex"   # the default model
approval_policy = "on-request"

[sandbox_workspace_write]
network_access = false

[mcp_servers.docs]
command = "npx"
args = ["-y", "docs-server"]
env = { "API_URL" = "https://example.test" }

[tui.keymap.editor]
move_up = "ctrl-p"
)";

// `sections` sections of ten keys each, the key map in the middle.
std::string large_config(int sections) {
    std::string text = "model = \"o3\"\n";
    for (int s = 0; s < sections; ++s) {
        if (s == sections / 2)
            text += "[tui.keymap.global]\nquit = \"ctrl-q\"\n";
        text += "\n# section " + std::to_string(s) + "\n[profiles.p" + std::to_string(s) + "]\n";
        for (int k = 0; k < 10; ++k)
            text += "key" + std::to_string(k) + " = \"value " + std::to_string(k) + "\"\n";
    }
    return text;
}

void BM_PlanTypical(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(plan_codex_bindings(kTypical));
}
BENCHMARK(BM_PlanTypical);

void BM_PlanLarge(benchmark::State& state) {
    const std::string text = large_config(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(plan_codex_bindings(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PlanLarge)->Arg(100)->Arg(1000);

void BM_StripLarge(benchmark::State& state) {
    const std::string text = large_config(static_cast<int>(state.range(0)));
    const std::string planned = plan_codex_bindings(text)->content;
    for (auto _ : state)
        benchmark::DoNotOptimize(strip_codex_bindings(text, planned));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * planned.size()));
}
BENCHMARK(BM_StripLarge)->Arg(100)->Arg(1000);

} // namespace
BENCHMARK_MAIN();
