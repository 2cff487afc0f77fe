#pragma once

// The control socket's file-system side, for the app and its clients.
//
// The app listens once it holds the one-instance lock (instance_lock.h), so
// a socket file already there was left by an app that ended:
//
//     auto listening = TRY(listen_control_socket(location));
//
// The folder is made 0700 and the socket 0600; the folder under the
// temporary directory is used only when it is ours and 0700. Clients connect
// with a time limit, so an app that accepts nobody cannot hang them.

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

// The socket file's folder is made or checked first; a stale socket file is
// replaced, anything else at its path refused. The socket returned is bound,
// listening and non-blocking.
Result<UniqueFd> listen_control_socket(const ControlLocation& location);

// The message when a connect or an exchange runs out of time.
inline constexpr std::string_view kNoAnswerInTimeText = "Kestrelon did not answer in time";

// Connects to a running app within `timeout`; fails when no app answers (no
// folder, no socket, nobody listening, a fallback folder that is not ours)
// or, with kNoAnswerInTimeText, when its queue of waiting connections stays
// full. The socket returned blocks, as an ordinary connected socket does.
Result<UniqueFd> connect_control_socket(const ControlLocation& location,
                                        std::chrono::milliseconds timeout);

// Sends one request line and waits for the one answer line (without its
// line break), up to `timeout`.
Result<std::string> exchange_control_line(int fd, std::string_view request_line,
                                          std::chrono::milliseconds timeout);

} // namespace kestrelon
