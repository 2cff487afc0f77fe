#pragma once

// Where the running app's control socket lives, for the app and its
// clients alike: $XDG_RUNTIME_DIR/dev.kestrelon.app/control.sock, or, when
// XDG_RUNTIME_DIR is unset, empty or not absolute, a folder named with the
// user id under the system's temporary directory
// (/tmp/dev.kestrelon.app-1000/control.sock). A shared temporary directory
// lets anyone create that folder first, so it is only used when it is ours
// and 0700 (checked by the platform side, see `private_fallback`).

#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

inline constexpr std::string_view kControlSocketName = "control.sock";

struct ControlLocation {
    std::string directory;
    std::string socket_path;
    // True for the folder under the temporary directory.
    bool private_fallback = false;
};

ControlLocation control_location(const std::optional<std::string>& runtime_directory,
                                 std::string_view temporary_directory, unsigned user_id);

// Where the one-instance lock lives: a file directly in a folder only this
// user can write, $XDG_RUNTIME_DIR/dev.kestrelon.app.lock, or, without a
// runtime folder, the cache folder's ($XDG_CACHE_HOME, else ~/.cache). Not
// in the control folder, which someone else may have made first, and never
// under the shared temporary directory.
struct InstanceLockLocation {
    std::string directory;
    std::string path;
};

inline constexpr std::string_view kInstanceLockName = "dev.kestrelon.app.lock";

// Nullopt when no absolute folder is known (no runtime folder, cache
// folder or home).
std::optional<InstanceLockLocation>
instance_lock_location(const std::optional<std::string>& runtime_directory,
                       const std::optional<std::string>& cache_directory,
                       const std::optional<std::string>& home_directory);

} // namespace kestrelon
