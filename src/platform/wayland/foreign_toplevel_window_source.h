#pragma once

// The focused window on a wlroots compositor without its own socket, through
// zwlr_foreign_toplevel_manager_v1 on a connection of our own: the
// compositor pushes each toplevel's title, app id and state, and a thread
// of our own sleeps in poll() until it does (no polling on a timer). The
// protocol names no process, so the owner is the application's name from
// its desktop entry (<app id>.desktop's Name= under the XDG data folders),
// else the app id itself.

#include "core/result.h"
#include "core/window/window_context.h"

#include <memory>
#include <string>

namespace kestrelon {

class ForeignToplevelWindowSource final : public WindowContextSource {
public:
    // Fails when the display cannot be reached or lacks the protocol. The
    // toplevels that exist are known when it returns.
    static Result<std::unique_ptr<ForeignToplevelWindowSource>> open(const std::string& display);
    ~ForeignToplevelWindowSource() override;
    ForeignToplevelWindowSource(const ForeignToplevelWindowSource&) = delete;
    ForeignToplevelWindowSource& operator=(const ForeignToplevelWindowSource&) = delete;

    std::optional<ForegroundWindow> foreground_window() override;

    struct State;

private:
    explicit ForeignToplevelWindowSource(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The Name= of an application's desktop entry (<app_id>.desktop in
// $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS), or nullopt.
std::optional<std::string> desktop_entry_name(const std::string& app_id);

} // namespace kestrelon
