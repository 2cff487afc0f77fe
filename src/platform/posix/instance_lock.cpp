#include "platform/posix/instance_lock.h"
#include "platform/posix/process_environment.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace kestrelon {
namespace {

std::string describe(std::string_view what, const std::string& path, int error) {
    return std::string(what) + " " + path + ": " + std::strerror(error);
}

// Writable by this user alone: owned by us and not writable by others. A
// group may write only when it is our own group (the user-private-group
// layout, where ~/.cache is often 0775).
bool only_ours(const struct stat& info) {
    if (info.st_uid != ::getuid() || (info.st_mode & S_IWOTH) != 0)
        return false;
    return (info.st_mode & S_IWGRP) == 0 || info.st_gid == ::getgid();
}

Status check_directory(const std::string& directory) {
    // The cache folder may not exist yet on a fresh account.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        return fail(describe("Could not create the lock folder", directory, errno));
    struct stat info {};
    if (::lstat(directory.c_str(), &info) != 0)
        return fail(describe("Could not use the lock folder", directory, errno));
    if (!S_ISDIR(info.st_mode) || !only_ours(info))
        return fail("Refusing the lock folder " + directory +
                    ": it is not a folder only this user can write");
    return {};
}

Result<UniqueFd> open_lock_file(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
    if (!fd)
        return fail(describe("Could not open the lock file", path, errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return fail(describe("Could not inspect the lock file", path, errno));
    if (!S_ISREG(info.st_mode) || info.st_uid != ::getuid())
        return fail("Refusing the lock file " + path + ": it is not a file of this user");
    return fd;
}

} // namespace

Result<InstanceLockLocation> current_instance_lock_location() {
    auto location = instance_lock_location(process_environment_directory("XDG_RUNTIME_DIR"),
                                           process_environment_directory("XDG_CACHE_HOME"),
                                           process_environment_directory("HOME"));
    if (!location)
        return fail("No folder for the one-instance lock: set XDG_RUNTIME_DIR or HOME");
    return *location;
}

Result<InstanceClaim> take_instance_lock(const InstanceLockLocation& location) {
    TRY(check_directory(location.directory));
    UniqueFd fd = TRY(open_lock_file(location.path));
    int result;
    do {
        result = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0)
        return InstanceClaim(InstanceLock{std::move(fd)});
    if (errno == EWOULDBLOCK)
        return InstanceClaim(AnotherInstanceRunning{});
    return fail(describe("Could not lock", location.path, errno));
}

} // namespace kestrelon
