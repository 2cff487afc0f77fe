#pragma once

// The running app's control socket, wired: the seventeen commands and
// "app:show" run on the GTK main thread, one at a time through the same
// dispatcher as the page's bridge; automation-pad requests go to the engine
// thread's mailbox. The socket's own thread does the reading and writing,
// so a silent or slow client never holds up the window or the engine.

#include "core/commands/command_dispatcher.h"
#include "core/control/pad_mailbox.h"
#include "core/result.h"
#include "platform/posix/control_server.h"
#include "platform/posix/unique_fd.h"

#include <functional>
#include <memory>
#include <string>

namespace kestrelon {

inline constexpr std::string_view kPadNeedsAutomationText =
    "the automation pad needs KESTRELON_AUTOMATION=1";
inline constexpr std::string_view kPadNeedsEngineText =
    "the automation pad needs the mapping engine, which is not running";

struct AppControlServices {
    // Both run on the GTK main thread.
    std::function<CommandOutcome(std::string_view name, const Json& arguments)> dispatch;
    std::function<void()> show_window;
    // Null: pad requests are refused with `pad_refusal`.
    std::shared_ptr<PadMailbox> pad_mailbox;
    std::string pad_refusal;
};

Result<std::unique_ptr<ControlServer>> serve_app_control(UniqueFd listening,
                                                         AppControlServices services);

} // namespace kestrelon
