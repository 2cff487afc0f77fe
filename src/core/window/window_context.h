#pragma once

// The foreground-window record `WindowContext` that get_window_context
// answers, and what a platform source reports about the foreground window.

#include "core/json.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrelon {

struct WindowContext {
    std::string app_name = "Unknown";
    std::string window_title;
    std::optional<std::string> file_name;
    std::optional<std::string> file_extension;
    std::string app_id = "unknown";

    bool operator==(const WindowContext&) const = default;
};

// Members in order: app_name, window_title, file_name, file_extension, app_id.
Json to_json(const WindowContext& context);

// What the platform found out about the foreground window: its title (valid
// UTF-8, at most 511 UTF-16 units) and the file name of its owner's
// executable, nullopt when no process could be read; the owner's process id
// where the session names one (X11 _NET_WM_PID, sway's pid), and the
// session's id of the window (X11 window id, sway's con_id) where it has one.
struct ForegroundWindow {
    std::string title;
    std::optional<std::string> executable_name;
    std::optional<unsigned long> pid = std::nullopt;
    std::optional<std::uint64_t> window_id = std::nullopt;

    bool operator==(const ForegroundWindow&) const = default;
};

// Told that the foreground window may have changed: another window took the
// focus, or the focused window changed its title. It runs on a thread the
// source owns, so it must be short (set a flag, wake a waiter) and must not
// call back into the source; ask foreground_window() afterwards, elsewhere.
// A change may be told twice, and a burst of changes may be told once.
using FocusChangeHandler = std::function<void()>;

// A running focus watch; destroying it ends the watch, and the handler is
// never called once the destructor has returned.
class FocusWatch {
public:
    virtual ~FocusWatch() = default;
};

// Finds the foreground window; nullopt when there is none (or no display).
class WindowContextSource {
public:
    virtual ~WindowContextSource() = default;
    virtual std::optional<ForegroundWindow> foreground_window() = 0;

    // Starts telling `on_change` about focus changes until the watch is
    // destroyed. nullptr when this source has no focus events (or no
    // display): the caller then asks foreground_window() on a timer of its
    // own. A source may hand out several watches at once.
    //
    //     auto watch = source.watch_focus([&] { wake_follower(); });
    //     if (!watch) poll every second instead
    virtual std::unique_ptr<FocusWatch> watch_focus(FocusChangeHandler on_change) {
        (void)on_change;
        return nullptr;
    }
};

} // namespace kestrelon
