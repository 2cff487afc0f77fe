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

} // namespace kestrelon
