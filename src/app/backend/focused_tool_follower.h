#pragma once

// The thread that makes the engine's profile follow the tool in the focused
// terminal (core/window/profile_follower.h), in the backend so that it runs
// while the window is hidden. It sleeps until the window source's focus
// watch tells of a change, or, while a terminal stays focused, for a second
// at most; without focus events it looks once a second. Where focus events
// come, the window is asked for only after one; a look reads /proc, and
// asks tmux for its active pane only when the terminal has woken since
// tmux last answered (core/window/active_pane_memo.h). With "Follow the
// focused tool" off (the settings key followFocusedTool) it looks at
// nothing: a change of the setting counts from the next focus change.
//
//     auto follower = FocusedToolFollower::start(backend.engine(), windows, backend.settings());
//     keep it alive; destroying it stops and joins the thread

#include "core/engine/engine_shared.h"
#include "core/settings/settings_store.h"
#include "core/window/window_context.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace kestrelon {

// Linux keeps 15 bytes of a thread's name: this one fits whole.
inline constexpr std::string_view kFollowerThreadName = "kestrelon-tool";

class FocusedToolFollower {
public:
    // `windows` is used by the follower's thread alone from now on.
    static std::unique_ptr<FocusedToolFollower> start(std::shared_ptr<EngineShared> engine,
                                                      std::shared_ptr<WindowContextSource> windows,
                                                      std::shared_ptr<SettingsStore> settings);
    ~FocusedToolFollower();
    FocusedToolFollower(const FocusedToolFollower&) = delete;
    FocusedToolFollower& operator=(const FocusedToolFollower&) = delete;

    // Whether the window source tells of focus changes (false: the follower
    // looks once a second).
    bool told_of_focus_changes() const { return watch_ != nullptr; }

private:
    FocusedToolFollower() = default;
    void run(std::shared_ptr<EngineShared> engine, std::shared_ptr<WindowContextSource> windows,
             std::shared_ptr<SettingsStore> settings);
    void wake();

    std::mutex mutex_;
    std::condition_variable woken_;
    bool focus_changed_ = true; // the first look happens at once
    bool stop_ = false;
    // Made before the thread starts, which only reads whether it exists;
    // destroyed after the thread ends.
    std::unique_ptr<FocusWatch> watch_;
    std::thread thread_;
};

} // namespace kestrelon
