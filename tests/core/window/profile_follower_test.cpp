#include "core/window/profile_follower.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace kestrelon {
namespace {

constexpr ProcessId kOwnProcess = 10;

// Windows by name; the fake tool finder answers by the owner's pid.
const std::map<std::string, ForegroundWindow> kWindows{
    {"xterm codex", {.title = "~", .executable_name = "xterm", .pid = 100, .window_id = 1}},
    {"xterm bash", {.title = "~", .executable_name = "xterm", .pid = 200, .window_id = 2}},
    {"xterm vim", {.title = "vim", .executable_name = "xterm", .pid = 300, .window_id = 3}},
    {"kitty claude", {.title = "✳ fix", .executable_name = "kitty", .pid = 400, .window_id = 4}},
    {"firefox", {.title = "Docs", .executable_name = "firefox", .pid = 500, .window_id = 5}},
    {"xterm without pid", {.title = "~", .executable_name = "xterm", .window_id = 6}},
    {"kestrelon", {.title = "Kestrelon", .executable_name = "kestrelon", .pid = kOwnProcess}},
};
const std::map<ProcessId, Profile> kToolsByPid{
    {100, Profile::Codex}, {200, Profile::Terminal}, {400, Profile::Claude}};

struct Look {
    std::string window; // a kWindows name, or "" for no foreground window
    bool chosen_by_hand;
    std::optional<FollowedProfile> want;
    bool want_recheck;
};

FollowedProfile following(Profile profile, std::string reason) {
    return {profile, std::move(reason)};
}

TEST(ProfileFollower, FollowsTheFocusedTerminalsToolAndLetsAChoiceByHandHold) {
    const auto codex = following(Profile::Codex, "Following: Codex in xterm");
    const auto shell = following(Profile::Terminal, "Following: Terminal in xterm");
    const auto claude = following(Profile::Claude, "Following: Claude Code in kitty");
    struct Scenario {
        const char* desc;
        std::vector<Look> looks;
    };
    const Scenario scenarios[] = {
        {"tools, a shell, and windows that decide nothing",
         {{"xterm codex", false, codex, true},
          {"xterm bash", false, shell, true},
          {"kitty claude", false, claude, true},
          {"xterm vim", false, std::nullopt, true},
          {"firefox", false, std::nullopt, false},
          {"xterm without pid", false, std::nullopt, false},
          {"", false, std::nullopt, false},
          {"xterm codex", false, codex, true}}},
        {"a choice by hand holds until the focus moves to another window",
         {{"xterm codex", false, codex, true},
          {"xterm codex", true, std::nullopt, true},
          {"xterm codex", false, std::nullopt, true},
          {"xterm bash", false, shell, true},
          {"xterm codex", false, codex, true}}},
        {"a choice made in the app's own window holds for the window the user goes back to",
         {{"xterm codex", false, codex, true},
          {"kestrelon", false, std::nullopt, false},
          {"kestrelon", true, std::nullopt, false},
          {"xterm codex", false, std::nullopt, true},
          {"kestrelon", false, std::nullopt, false},
          {"xterm codex", false, std::nullopt, true},
          {"xterm bash", false, shell, true}}},
        {"a choice in the app's window, then another window: that window is followed",
         {{"xterm codex", false, codex, true},
          {"kestrelon", true, std::nullopt, false},
          {"xterm bash", false, shell, true}}},
        {"a choice seen only after the focus moved was made for the window before",
         {{"xterm codex", false, codex, true},
          {"xterm bash", true, shell, true},
          {"xterm bash", false, shell, true}}},
        {"a choice in a window that is no terminal ends when the focus moves",
         {{"firefox", true, std::nullopt, false},
          {"firefox", false, std::nullopt, false},
          {"xterm codex", false, codex, true}}},
    };
    for (const Scenario& scenario : scenarios) {
        std::vector<ProcessId> asked;
        ProfileFollower follower(
            [&](const TerminalWindow& window) -> std::optional<Profile> {
                asked.push_back(window.pid);
                const auto tool = kToolsByPid.find(window.pid);
                return tool == kToolsByPid.end() ? std::nullopt : std::optional(tool->second);
            },
            kOwnProcess);
        int step = 0;
        for (const Look& look : scenario.looks) {
            const std::optional<ForegroundWindow> window =
                look.window.empty() ? std::nullopt : std::optional(kWindows.at(look.window));
            EXPECT_EQ(follower.look(window, look.chosen_by_hand), look.want)
                << scenario.desc << ", look " << step << " at " << look.window;
            EXPECT_EQ(follower.recheck_due(), look.want_recheck)
                << scenario.desc << ", look " << step;
            ++step;
        }
        for (ProcessId pid : asked)
            EXPECT_TRUE(pid == 100 || pid == 200 || pid == 300 || pid == 400)
                << scenario.desc << ": asked about the tree of " << pid << ", no terminal's";
    }
}

TEST(ProfileFollower, TheSettingIsOnUnlessStoredAsFalse) {
    const struct {
        std::optional<Json> stored;
        bool want;
    } cases[] = {
        {std::nullopt, true},  {Json(true), true}, {Json(false), false},
        {Json("false"), true}, {Json(0), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(follow_focused_tool(c.stored), c.want)
            << (c.stored ? c.stored->dump() : "missing");
}

} // namespace
} // namespace kestrelon
