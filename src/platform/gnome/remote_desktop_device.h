#pragma once

// What GNOME's two remote-desktop paths share (Mutter's own interface and
// the XDG portal in front of it): keys and pointer events become D-Bus calls
// on one long-lived session, queued per batch and sent in order, and keys go
// as evdev keycodes through the seat's keymap (EvdevInputSink). Each path
// only says how an event is spelt as a call and how the calls are sent.
//
//     auto sinks = remote_desktop_sinks([] { return my_session(); });

#include "core/input/input_sink.h"
#include "core/result.h"

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kestrelon {

// One queued call on the session: its method and parameters.
struct SessionCall {
    const char* method;
    GVariant* parameters; // floating until sent
};

// Drops calls that were never sent (those sent have no parameters left).
void discard_session_calls(std::vector<SessionCall>& calls);

// Makes the calls in order through `call` (which takes the parameters'
// floating reference), stops at the first failure and consumes them all.
Status send_session_calls(std::vector<SessionCall>& calls,
                          const std::function<Status(const char* method, GVariant*)>& call);

class RemoteDesktopSession {
public:
    virtual ~RemoteDesktopSession() = default;
    virtual SessionCall key(std::uint32_t evdev_code, bool down) const = 0;
    virtual SessionCall button(std::uint32_t evdev_code, bool down) const = 0;
    virtual SessionCall wheel(std::int32_t steps) const = 0; // positive: down
    virtual SessionCall motion(std::int32_t dx, std::int32_t dy) const = 0;
    // Sends the calls in order and stops at the first failure; the calls
    // are consumed either way.
    virtual Status send(std::vector<SessionCall>& calls) = 0;
};

// Sinks on the session `session` gives (asked each time a sink opens); each
// sink has its own Wayland connection for the seat's keymap.
InputSinkFactory
remote_desktop_sinks(std::function<Result<std::shared_ptr<RemoteDesktopSession>>()> session);

} // namespace kestrelon
