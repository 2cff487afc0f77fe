#pragma once

// The foreground window on GNOME Shell under Wayland. The shell has no
// public interface for it (and closes Eval and Introspect.GetWindows), so
// Kestrelon ships a small shell extension (shell-extension/) that exports
// dev.kestrelon.Focus at /dev/kestrelon/Focus on the shell's bus name:
// GetFocused() answers (app id or WM_CLASS, pid, title, kind). Without the
// extension every query answers "no foreground window" and
// unavailable_reason() says what to do.
//
// A focus watch has a bus connection and a thread of its own: the thread
// sleeps in its own GLib main context until the extension's FocusChanged
// signal arrives (the focus moved, or the focused window's title changed).

#include "core/window/window_context.h"

#include <memory>
#include <string>

namespace kestrelon {

// The extension's identity, used in the texts that tell the user to enable it.
inline constexpr const char* kGnomeFocusExtensionUuid = "kestrelon-focus@kestrelon.dev";

class GnomeShellWindowSource final : public WindowContextSource {
public:
    GnomeShellWindowSource();
    ~GnomeShellWindowSource() override;
    GnomeShellWindowSource(const GnomeShellWindowSource&) = delete;
    GnomeShellWindowSource& operator=(const GnomeShellWindowSource&) = delete;

    std::optional<ForegroundWindow> foreground_window() override;
    // nullptr when the extension does not answer (or there is no session bus).
    std::unique_ptr<FocusWatch> watch_focus(FocusChangeHandler on_change) override;

    // Why the last query found no window list ("" when it did).
    const std::string& unavailable_reason() const { return unavailable_reason_; }

private:
    struct Connection;
    class Watch;
    std::unique_ptr<Connection> connection_;
    std::string unavailable_reason_;
};

// What the Active Window card says when the extension does not answer.
std::string gnome_extension_missing_text();

} // namespace kestrelon
