#pragma once

// One app per user, settled before the app opens the display or touches the
// controller (two engines would type every press twice). The first start
// takes the one-instance lock and the control socket; a later start asks the
// running app to show its window and ends. A start that cannot tell whether
// another app runs ends too, saying why, rather than risk a second engine.

#include "core/log_sink.h"
#include "platform/posix/instance_lock.h"
#include "platform/posix/unique_fd.h"

#include <variant>

namespace kestrelon {

struct FirstInstance {
    InstanceLock lock;         // held for as long as the app runs
    UniqueFd control{};        // listening; empty when the socket could not be had
    std::string socket_path{}; // removed when the app ends
};

// This start should end now, with this exit status.
struct EndThisStart {
    int exit_status;
};

std::variant<FirstInstance, EndThisStart> claim_single_instance(LogSink& log);

} // namespace kestrelon
