#pragma once

// The foreground window on an X11 desktop: the window manager's
// _NET_ACTIVE_WINDOW (or, without one, the input focus and its top-level
// window), its title from _NET_WM_NAME or WM_NAME, and its owner through
// _NET_WM_PID and /proc/PID/exe (or /proc/PID/comm when exe is unreadable).
// Without a display every query answers "no foreground window".
//
// A focus watch has a connection and a thread of its own that sleeps in
// poll() until the X server reports one of: the root's _NET_ACTIVE_WINDOW
// changed (a window manager moved the focus), the input focus left the
// window that held it or that window went away (no window manager), or the
// foreground window's title changed.

#include "core/window/window_context.h"

#include <memory>

namespace kestrelon {

class X11WindowSource final : public WindowContextSource {
public:
    // Opens the display named by DISPLAY lazily, at the first query.
    X11WindowSource();
    ~X11WindowSource() override;
    X11WindowSource(const X11WindowSource&) = delete;
    X11WindowSource& operator=(const X11WindowSource&) = delete;

    std::optional<ForegroundWindow> foreground_window() override;
    // nullptr without a display.
    std::unique_ptr<FocusWatch> watch_focus(FocusChangeHandler on_change) override;

private:
    struct Connection;
    class Watch;
    std::unique_ptr<Connection> connection_;
};

} // namespace kestrelon
