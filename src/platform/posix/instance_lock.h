#pragma once

// One app per user: an exclusive `flock` on a file in a folder only this
// user can write (see instance_lock_location). Another user can neither take
// nor block it, unlike a name in the abstract socket namespace or a socket
// in a folder someone else made first. The lock lasts as long as the open
// file: it ends with the process however it ends, and the descriptor is
// close-on-exec, so no child keeps it.
//
//     auto claim = TRY(take_instance_lock(TRY(current_instance_lock_location())));
//     if (std::holds_alternative<AnotherInstanceRunning>(claim)) { ...ask it to show...; }
//     else keep std::get<InstanceLock>(claim) until the app ends.

#include "core/control/control_location.h"
#include "core/result.h"
#include "platform/posix/unique_fd.h"

#include <variant>

namespace kestrelon {

// The location for this user and environment (XDG_RUNTIME_DIR,
// XDG_CACHE_HOME, HOME).
Result<InstanceLockLocation> current_instance_lock_location();

struct InstanceLock {
    UniqueFd fd; // holds the lock while open
};

struct AnotherInstanceRunning {};

using InstanceClaim = std::variant<InstanceLock, AnotherInstanceRunning>;

// Fails when it cannot tell: the folder is not this user's alone, the lock
// file is not a regular file of this user's, or the lock call itself fails.
Result<InstanceClaim> take_instance_lock(const InstanceLockLocation& location);

} // namespace kestrelon
