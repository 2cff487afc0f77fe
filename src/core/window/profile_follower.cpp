#include "core/window/profile_follower.h"

#include "core/window/window_rules.h"

#include <array>
#include <utility>

namespace kestrelon {
namespace {

// The names the header gives each profile, as the profile picker shows them.
constexpr std::array<std::pair<Profile, std::string_view>, 4> kProfileLabels{{
    {Profile::Claude, "Claude Code"},
    {Profile::Gemini, "Gemini CLI"},
    {Profile::Codex, "Codex"},
    {Profile::Terminal, "Terminal"},
}};

std::string_view label_of(Profile profile) {
    for (const auto& [listed, label] : kProfileLabels)
        if (listed == profile)
            return label;
    return to_string(profile);
}

// The window rules' display-name table decides what a terminal is.
bool is_terminal(const ForegroundWindow& window) {
    return window.executable_name && display_name_of(window.executable_name) == "Terminal";
}

} // namespace

bool follow_focused_tool(const std::optional<Json>& stored) {
    return !(stored && stored->is_boolean() && !stored->get<bool>());
}

ProfileFollower::ProfileFollower(ToolFinder find_tool, ProcessId own_process)
    : find_tool_(std::move(find_tool)), own_process_(own_process) {}

std::optional<FollowedProfile> ProfileFollower::look(const std::optional<ForegroundWindow>& window,
                                                     bool chosen_by_hand) {
    chosen_by_hand = std::exchange(chosen_in_own_window_, false) || chosen_by_hand;
    if (window && window->pid == own_process_) {
        // The app's own window is no window of the user's work: a choice
        // made there is for the window the user goes back to.
        terminal_focused_ = false;
        chosen_in_own_window_ = chosen_by_hand;
        return std::nullopt;
    }
    std::optional<WindowIdentity> identity;
    if (window)
        identity = WindowIdentity{window->window_id, window->pid,
                                  window->window_id ? std::nullopt : window->executable_name};
    // A choice holds while the window it was made for stays in front; one
    // seen only after the focus moved on was made for the window before.
    const bool same_window = identity == last_window_;
    hand_choice_holds_ = same_window && (hand_choice_holds_ || chosen_by_hand);
    last_window_ = identity;

    terminal_focused_ = window && window->pid && is_terminal(*window);
    if (hand_choice_holds_ || !terminal_focused_)
        return std::nullopt;
    const auto profile = find_tool_(TerminalWindow{.pid = *window->pid, .title = window->title});
    if (!profile)
        return std::nullopt;
    return FollowedProfile{*profile, "Following: " + std::string(label_of(*profile)) + " in " +
                                         *window->executable_name};
}

} // namespace kestrelon
