#pragma once

// The focused window on sway, through its IPC socket ($SWAYSOCK): the
// focused node of the tree once at start, then the `window` events sway
// pushes on a subscription, read by a thread of its own that sleeps in
// read() while focus does not change (no polling). A query answers from the
// last event: the window's title (`name`) and its owner's executable
// through `pid`, or, without a pid, its `app_id` (or X11 class).

#include "core/result.h"
#include "core/window/window_context.h"

#include <memory>
#include <string>

namespace kestrelon {

class SwayWindowSource final : public WindowContextSource {
public:
    // Fails when the socket cannot be reached or the subscription is refused.
    static Result<std::unique_ptr<SwayWindowSource>> open(const std::string& socket_path);
    ~SwayWindowSource() override;
    SwayWindowSource(const SwayWindowSource&) = delete;
    SwayWindowSource& operator=(const SwayWindowSource&) = delete;

    std::optional<ForegroundWindow> foreground_window() override;
    // Told from the reader thread after each focus, title or close event of
    // the focused window. A watch must not outlive its source.
    std::unique_ptr<FocusWatch> watch_focus(FocusChangeHandler on_change) override;

private:
    struct State;
    explicit SwayWindowSource(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace kestrelon
