#pragma once

// The foreground window on KDE Plasma (KWin) under Wayland, through
// org_kde_plasma_window_management: KWin announces every window and pushes
// each change of title, app id, process id and state (the active flag among
// them) as it happens. The source keeps the windows' records current from
// those events and answers from them; a query first takes in whatever KWin
// pushed since the last one. The global is offered only to an executable a
// desktop entry grants it (the same X-KDE-Wayland-Interfaces line as fake
// input); without it, or without a compositor, every query answers "no
// foreground window".
//
// A focus watch has a connection and a thread of its own that sleeps in
// poll() until KWin tells of a change of the active window or of its title;
// KWin's other news (another window's title, a maximised window) wakes the
// thread but not the watcher.

#include "core/window/window_context.h"

#include <memory>
#include <string>

namespace kestrelon {

class PlasmaWindowSource final : public WindowContextSource {
public:
    // Connects lazily, at the first query, and again after the connection broke.
    PlasmaWindowSource();
    ~PlasmaWindowSource() override;
    PlasmaWindowSource(const PlasmaWindowSource&) = delete;
    PlasmaWindowSource& operator=(const PlasmaWindowSource&) = delete;

    std::optional<ForegroundWindow> foreground_window() override;
    // nullptr without a compositor or without the grant.
    std::unique_ptr<FocusWatch> watch_focus(FocusChangeHandler on_change) override;

    // Why the last connection attempt found no window list ("" when it did).
    const std::string& unavailable_reason() const { return unavailable_reason_; }

    struct Connection;

private:
    class Watch;
    std::unique_ptr<Connection> connection_;
    std::string unavailable_reason_;
};

} // namespace kestrelon
