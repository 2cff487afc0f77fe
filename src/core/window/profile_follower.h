#pragma once

// The profile follows the tool in the focused terminal. Each look at the
// foreground window (after a focus change, and every second while a
// terminal stays focused, so that a tool started in it is seen) decides:
// - the app's own window: nothing (choosing there is choosing by hand);
// - another window than at the last look: a choice by hand no longer holds;
// - while a choice by hand holds: nothing;
// - a terminal whose tree shows a tool or a plain shell: that profile, with
//   the reason the header shows ("Following: Codex in xterm");
// - anything else: nothing.
//
//     ProfileFollower follower(find_tool, getpid());
//     if (auto next = follower.look(source.foreground_window(), chosen_by_hand))
//         shared.follow_profile(next->profile, next->reason, hand_choices_seen);

#include "core/json.h"
#include "core/vocabulary.h"
#include "core/window/focused_tool.h"
#include "core/window/window_context.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace kestrelon {

// The settings file's key for "Follow the focused tool".
inline constexpr std::string_view kFollowFocusedToolKey = "followFocusedTool";
// While a terminal stays focused its tree is looked at again this often.
inline constexpr std::chrono::seconds kFollowRecheckInterval{1};

// On unless the stored value is the JSON value false.
bool follow_focused_tool(const std::optional<Json>& stored);

struct FollowedProfile {
    Profile profile = Profile::Terminal;
    std::string reason;

    bool operator==(const FollowedProfile&) const = default;
};

class ProfileFollower {
public:
    // The tool a terminal window shows (profile_of_focused_terminal).
    using ToolFinder = std::function<std::optional<Profile>(const TerminalWindow&)>;

    ProfileFollower(ToolFinder find_tool, ProcessId own_process);

    // `chosen_by_hand`: a profile was chosen by hand since the last look.
    // The profile to follow, or nullopt to leave the profile as it is.
    std::optional<FollowedProfile> look(const std::optional<ForegroundWindow>& window,
                                        bool chosen_by_hand);

    // Whether the last look was at a terminal, whose tree is worth another
    // look after kFollowRecheckInterval.
    bool recheck_due() const { return terminal_focused_; }

private:
    // Which window: the session's id where it gives one, else its owner.
    using WindowIdentity = std::tuple<std::optional<std::uint64_t>, std::optional<unsigned long>,
                                      std::optional<std::string>>;

    ToolFinder find_tool_;
    ProcessId own_process_;
    std::optional<WindowIdentity> last_window_;
    bool hand_choice_holds_ = false;
    bool chosen_in_own_window_ = false;
    bool terminal_focused_ = false;
};

} // namespace kestrelon
