#include "core/control/control_location.h"

namespace kestrelon {
namespace {

constexpr std::string_view kAppFolder = "dev.kestrelon.app";

std::string without_trailing_slashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return std::string(path);
}

bool absolute(const std::optional<std::string>& path) {
    return path && path->starts_with('/');
}

InstanceLockLocation lock_in(std::string directory) {
    directory = without_trailing_slashes(directory);
    std::string path = (directory == "/" ? "" : directory) + "/" + std::string(kInstanceLockName);
    return InstanceLockLocation{std::move(directory), std::move(path)};
}

} // namespace

ControlLocation control_location(const std::optional<std::string>& runtime_directory,
                                 std::string_view temporary_directory, unsigned user_id) {
    ControlLocation location;
    if (runtime_directory && runtime_directory->starts_with('/')) {
        location.directory =
            without_trailing_slashes(*runtime_directory) + "/" + std::string(kAppFolder);
    } else {
        std::string temporary = without_trailing_slashes(
            temporary_directory.starts_with('/') ? temporary_directory : "/tmp");
        location.directory = (temporary == "/" ? "" : temporary) + "/" + std::string(kAppFolder) +
                             "-" + std::to_string(user_id);
        location.private_fallback = true;
    }
    location.socket_path = location.directory + "/" + std::string(kControlSocketName);
    return location;
}

std::optional<InstanceLockLocation>
instance_lock_location(const std::optional<std::string>& runtime_directory,
                       const std::optional<std::string>& cache_directory,
                       const std::optional<std::string>& home_directory) {
    if (absolute(runtime_directory))
        return lock_in(*runtime_directory);
    if (absolute(cache_directory))
        return lock_in(*cache_directory);
    if (absolute(home_directory))
        return lock_in(without_trailing_slashes(*home_directory) + "/.cache");
    return std::nullopt;
}

} // namespace kestrelon
