#include "platform/posix/posix_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrelon {
namespace {

constexpr int kMaxTemporaryAttempts = 65'536;

using Step = ReplaceFailure::Step;

std::unexpected<ReplaceFailure> failure(Step step, std::string message) {
    return std::unexpected(ReplaceFailure{step, std::move(message)});
}

// Renaming over a device node, a FIFO or a socket would swap a system file
// for ours (run as root, /dev/null became a regular file); a symbolic link
// would be replaced instead of the file it names. Callers that write through
// links resolve them first.
Result<void, ReplaceFailure> check_replaceable(const std::filesystem::path& target) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return {};
        return failure(Step::Inspect, system_error(errno));
    }
    if (!S_ISREG(info.st_mode))
        return failure(Step::NotRegular, "not a regular file");
    return {};
}

struct TemporaryFile {
    std::filesystem::path path;
    UniqueFd fd;
};

Result<TemporaryFile, ReplaceFailure> create_temporary_file(const std::filesystem::path& directory,
                                                            const ReplaceOptions& options) {
    for (int attempt = 0; attempt < kMaxTemporaryAttempts; ++attempt) {
        std::filesystem::path candidate = directory / options.temporary_name(attempt);
        int fd =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, options.create_mode);
        if (fd >= 0)
            return TemporaryFile{std::move(candidate), UniqueFd(fd)};
        if (errno == EEXIST || errno == EADDRINUSE || errno == EINTR)
            continue;
        return failure(Step::CreateTemporary, system_error(errno));
    }
    return failure(Step::CreateTemporary, "too many temporary files exist");
}

Result<void, ReplaceFailure> fill_and_rename(TemporaryFile& temporary,
                                             const std::filesystem::path& target,
                                             std::string_view content,
                                             const ReplaceOptions& options) {
    if (auto written = write_all(temporary.fd.get(), content); !written)
        return failure(Step::Write, written.error());
    if (::fsync(temporary.fd.get()) != 0)
        return failure(Step::Sync, system_error(errno));
    if (options.mode && ::fchmod(temporary.fd.get(), *options.mode) != 0)
        return failure(Step::SetMode, system_error(errno));
    if (temporary.fd.close() != 0)
        return failure(Step::Close, system_error(errno));
    if (::rename(temporary.path.c_str(), target.c_str()) != 0)
        return failure(Step::Rename, system_error(errno));
    return {};
}

} // namespace

std::string system_error(int error) {
    return std::strerror(error);
}

Result<std::string> read_regular_file(const std::filesystem::path& path, FollowLinks follow) {
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    if (follow == FollowLinks::No)
        flags |= O_NOFOLLOW;
    UniqueFd fd(::open(path.c_str(), flags));
    if (!fd)
        return fail(system_error(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return fail(system_error(errno));
    if (!S_ISREG(info.st_mode))
        return fail(system_error(EINVAL));
    std::string bytes;
    char buffer[16384];
    for (;;) {
        ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return fail(system_error(errno));
        if (count == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

Status write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        ssize_t count = ::write(fd, content.data(), content.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return fail(system_error(errno));
        content.remove_prefix(static_cast<std::size_t>(count));
    }
    return {};
}

void sync_directory(const std::filesystem::path& directory) {
    UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd)
        (void)::fsync(fd.get());
}

Result<void, ReplaceFailure> replace_atomically(const std::filesystem::path& target,
                                                const std::filesystem::path& directory,
                                                std::string_view content,
                                                const ReplaceOptions& options) {
    if (auto replaceable = check_replaceable(target); !replaceable)
        return replaceable;
    auto temporary = create_temporary_file(directory, options);
    if (!temporary)
        return std::unexpected(temporary.error());
    if (auto replaced = fill_and_rename(*temporary, target, content, options); !replaced) {
        ::unlink(temporary->path.c_str());
        return replaced;
    }
    sync_directory(directory);
    return {};
}

} // namespace kestrelon
