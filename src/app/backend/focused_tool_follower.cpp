#include "app/backend/focused_tool_follower.h"

#include "core/window/focused_tool.h"
#include "core/window/profile_follower.h"
#include "platform/posix/posix_process_launcher.h"
#include "platform/posix/proc_process_table.h"
#include "platform/posix/process_environment.h"

#include <pthread.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>

namespace kestrelon {

std::unique_ptr<FocusedToolFollower>
FocusedToolFollower::start(std::shared_ptr<EngineShared> engine,
                           std::shared_ptr<WindowContextSource> windows,
                           std::shared_ptr<SettingsStore> settings) {
    auto follower = std::unique_ptr<FocusedToolFollower>(new FocusedToolFollower());
    FocusedToolFollower* raw = follower.get();
    follower->watch_ = windows->watch_focus([raw] { raw->wake(); });
    follower->thread_ = std::thread(&FocusedToolFollower::run, follower.get(), std::move(engine),
                                    std::move(windows), std::move(settings));
    return follower;
}

FocusedToolFollower::~FocusedToolFollower() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    woken_.notify_one();
    thread_.join();
    watch_.reset(); // before what its handler touches goes
}

void FocusedToolFollower::wake() {
    {
        std::lock_guard lock(mutex_);
        focus_changed_ = true;
    }
    woken_.notify_one();
}

void FocusedToolFollower::run(std::shared_ptr<EngineShared> engine,
                              std::shared_ptr<WindowContextSource> windows,
                              std::shared_ptr<SettingsStore> settings) {
    pthread_setname_np(pthread_self(), std::string(kFollowerThreadName).c_str());
    ProcProcessTable processes;
    PosixProcessLauncher launcher;
    // While tmux's terminal sleeps, the look every second asks tmux nothing.
    ActivePaneMemo active_pane;
    const TmuxAccess tmux{launcher, process_environment("PATH"), &active_pane};
    ProfileFollower follower(
        [&](const TerminalWindow& window) {
            return profile_of_focused_terminal(window, processes, tmux);
        },
        static_cast<ProcessId>(::getpid()));
    std::uint64_t hand_choices_seen = engine->hand_choices();
    // With focus events the window is asked for again only after one: until
    // then the foreground window, its title and its owner are as they were
    // (on X11 an ask is several round trips to the X server).
    std::optional<std::optional<ForegroundWindow>> known_window;

    std::unique_lock lock(mutex_);
    for (;;) {
        const bool timed = !watch_ || follower.recheck_due();
        if (timed)
            woken_.wait_for(lock, kFollowRecheckInterval,
                            [this] { return stop_ || focus_changed_; });
        else
            woken_.wait(lock, [this] { return stop_ || focus_changed_; });
        if (stop_)
            return;
        if (std::exchange(focus_changed_, false) || !watch_)
            known_window.reset();
        lock.unlock();
        if (follow_focused_tool(settings->get(kFollowFocusedToolKey))) {
            const std::uint64_t hand_choices = engine->hand_choices();
            const bool chosen_by_hand = hand_choices != hand_choices_seen;
            hand_choices_seen = hand_choices;
            if (!known_window)
                known_window = windows->foreground_window();
            if (auto next = follower.look(*known_window, chosen_by_hand))
                engine->follow_profile(next->profile, std::move(next->reason), hand_choices_seen);
        }
        lock.lock();
    }
}

} // namespace kestrelon
