// Kills a program that installs and restores the claude adapter in a loop at
// random moments: whatever the moment, the configuration holds exactly the
// user's bytes or exactly the planned bytes, the manifest is absent or whole,
// and the user's bytes survive in the configuration or in a backup.

#include "core/adapters/binding_plan.h"
#include "core/adapters/manifest.h"
#include "tests/platform/posix/temporary_home.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace kestrelon {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 100;
// The kills land within three times the first install's duration, within
// these bounds.
constexpr int kMinMaxDelayMicroseconds = 150'000;
constexpr int kMaxMaxDelayMicroseconds = 2'000'000;
constexpr int kRestartEvery = 10;

// The user's file in the planner's own layout, with the three blocks the
// adapter uses already present, so that stripping the adapter's bindings
// gives back exactly these bytes.
std::string user_file() {
    nlohmann::json document = {
        {"bindings",
         {{{"context", "Chat"}, {"bindings", {{"ctrl+e", "chat:externalEditor"}}}},
          {{"context", "Global"}, {"bindings", {{"ctrl+g", "app:toggleTodos"}}}},
          {{"context", "Task"}, {"bindings", {{"ctrl+t", "task:background"}}}}}}};
    return document.dump(2);
}

pid_t start_helper(const testing::TemporaryHome& home) {
    std::string program = KESTRELON_ADAPTER_CRASH_HELPER;
    std::string home_text = home.path().string();
    std::string path_text = (home / "bin").string();
    std::vector<char*> argv{program.data(), home_text.data(), path_text.data(), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so that the kill also reaches its `--version` child.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    int error = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -1;
}

void stop_helper(pid_t helper) {
    ::kill(-helper, SIGKILL);
    int status = 0;
    ::waitpid(helper, &status, 0);
}

// How long the helper takes to write the planned file the first time. On a
// loaded machine (a sanitizer build beside other compilers) that is far more
// than on an idle one, and kills spread over a fixed window would all land
// before the first write; the window grows with it instead.
std::chrono::microseconds time_to_first_install(const testing::TemporaryHome& home,
                                                const std::string& planned) {
    const auto start = std::chrono::steady_clock::now();
    pid_t helper = start_helper(home);
    if (helper <= 0)
        return std::chrono::microseconds(kMinMaxDelayMicroseconds);
    while (home.read(".claude/keybindings.json") != planned &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto taken = std::chrono::steady_clock::now() - start;
    stop_helper(helper);
    return std::chrono::duration_cast<std::chrono::microseconds>(taken);
}

TEST(AdapterCrash, KilledAtAnyMomentLosesNothing) {
    testing::TemporaryHome home;
    home.tool("bin/claude", "2.1.20 (Claude Code)");
    const std::string original = user_file();
    home.write(".claude/keybindings.json", original);
    const std::string planned = plan_claude_bindings(original).value().content;
    ASSERT_EQ(strip_claude_bindings(original, planned), original);

    const auto first_install = time_to_first_install(home, planned);
    home.write(".claude/keybindings.json", original);
    fs::remove(home / ".kestrelon/adapters/claude.json");
    const int max_delay = std::clamp<int>(static_cast<int>(first_install.count() * 3),
                                          kMinMaxDelayMicroseconds, kMaxMaxDelayMicroseconds);

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delay(0, max_delay);
    int seen_original = 0;
    int seen_planned = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        // Once a kill lands between the configuration and the manifest write,
        // later installs treat the planned file as the user's; starting over
        // now and then keeps the kills landing in every phase.
        if (kill % kRestartEvery == 0) {
            home.write(".claude/keybindings.json", original);
            fs::remove(home / ".kestrelon/adapters/claude.json");
        }
        pid_t helper = start_helper(home);
        ASSERT_GT(helper, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(-helper, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(helper, &status, 0), helper);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the helper ended by itself";

        const std::string config = home.read(".claude/keybindings.json");
        ASSERT_TRUE(config == original || config == planned)
            << "kill " << kill << " left a configuration of " << config.size() << " bytes";
        seen_original += config == original;
        seen_planned += config == planned;

        bool original_survives = false;
        for (const auto& entry : fs::directory_iterator(home / ".claude")) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(".tmp"))
                continue; // a write interrupted before its rename
            original_survives |= home.read(".claude/" + name) == original;
        }
        ASSERT_TRUE(original_survives) << "kill " << kill << " lost the user's file";

        if (fs::exists(home / ".kestrelon/adapters/claude.json")) {
            auto manifest = parse_manifest(home.read(".kestrelon/adapters/claude.json"));
            ASSERT_TRUE(manifest) << manifest.error();
        }
    }
    // Both states were hit, so the kills did land inside the operations.
    EXPECT_GT(seen_original, 0);
    EXPECT_GT(seen_planned, 0);
    std::printf("%d kills within %d us: %d left the user's file, %d the planned one\n", kKills,
                max_delay, seen_original, seen_planned);
}

} // namespace
} // namespace kestrelon
