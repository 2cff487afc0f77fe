// tool_adapter_status for all four profiles in a throwaway home: once with no
// tool installed anywhere, once with fake claude, gemini and codex scripts on
// PATH that print a supported version.

#include "core/adapters/tool_adapters.h"
#include "platform/posix/system_adapter_context.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

namespace {

using namespace kestrelon;
namespace fs = std::filesystem;

class BenchHome {
public:
    BenchHome() {
        std::string pattern = fs::temp_directory_path() / "kestrelon-bench-XXXXXX";
        root_ = ::mkdtemp(pattern.data());
        fs::create_directories(root_ / "bin");
    }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;
    ~BenchHome() { fs::remove_all(root_); }

    void tool(const std::string& name, const std::string& version) const {
        const fs::path script = root_ / "bin" / name;
        std::ofstream(script) << "#!/bin/sh\necho '" << version << "'\n";
        fs::permissions(script, fs::perms::owner_all);
    }

    AdapterContext context() const {
        AdapterContext context = make_system_adapter_context();
        context.environment = {.home = root_.string(),
                               .user_profile = std::nullopt,
                               .path = (root_ / "bin").string(),
                               .shell = "/bin/bash"};
        return context;
    }

    const fs::path& path() const { return root_; }

private:
    fs::path root_;
};

void run_statuses(benchmark::State& state, const BenchHome& home) {
    const AdapterContext context = home.context();
    for (auto _ : state)
        for (Profile profile : kAllProfiles)
            benchmark::DoNotOptimize(tool_adapter_status(profile, home.path(), context));
}

void BM_StatusesWithoutTools(benchmark::State& state) {
    BenchHome home;
    run_statuses(state, home);
}
BENCHMARK(BM_StatusesWithoutTools)->Unit(benchmark::kMillisecond);

void BM_StatusesWithThreeFakeTools(benchmark::State& state) {
    BenchHome home;
    home.tool("claude", "2.1.20 (Claude Code)");
    home.tool("gemini", "0.35.0");
    home.tool("codex", "codex-cli 0.145.0");
    run_statuses(state, home);
}
BENCHMARK(BM_StatusesWithThreeFakeTools)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
