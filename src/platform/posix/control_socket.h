#pragma once

// The control socket's file-system side, for the app and its clients.
//
// The app claims the socket at start, before anything else runs:
//
//     auto claim = TRY(claim_control_socket(location));
//     if (auto* other = std::get_if<AppAlreadyRunning>(&*claim)) { ...ask it to show...; }
//     else serve std::get<ListeningSocket>(*claim).fd
//
// A socket file nobody listens on (an app that crashed) is replaced. The
// folder is made 0700 and the socket 0600; the folder under the temporary
// directory is used only when it is ours and 0700.

#include "core/control/control_location.h"
#include "core/result.h"
#include "platform/posix/unique_fd.h"

#include <chrono>
#include <string>
#include <string_view>
#include <variant>

namespace kestrelon {

// The location for this user and environment (XDG_RUNTIME_DIR, TMPDIR).
ControlLocation current_control_location();

struct ListeningSocket {
    UniqueFd fd; // bound, listening, non-blocking
};

struct AppAlreadyRunning {
    UniqueFd fd; // connected to the running app
};

using SocketClaim = std::variant<ListeningSocket, AppAlreadyRunning>;

Result<SocketClaim> claim_control_socket(const ControlLocation& location);

// Connects to a running app; fails when no app answers (no folder, no
// socket, nobody listening, or a fallback folder that is not ours).
Result<UniqueFd> connect_control_socket(const ControlLocation& location);

// Sends one request line and waits for the one answer line (without its
// line break), up to `timeout`.
Result<std::string> exchange_control_line(int fd, std::string_view request_line,
                                          std::chrono::milliseconds timeout);

} // namespace kestrelon
