#include "platform/posix/posix_config_files.h"

#include "platform/posix/temporary_name.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrelon {
namespace {

constexpr int kMaxTemporaryAttempts = 65'536;
constexpr int kReseedBeforeAttempt = 3;

std::string system_error(int error) {
    return std::strerror(error);
}

// Closes the descriptor when the scope ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }

    int get() const { return fd_; }
    int close() {
        int result = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Reads a whole regular file without following a final symbolic link; the
// error is the system's message alone.
Result<std::string> read_whole_file(const std::filesystem::path& path) {
    // O_NONBLOCK keeps a FIFO swapped in after the lstat from blocking the open.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0)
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

struct TemporaryFile {
    std::filesystem::path path;
    int fd = -1;
};

Result<TemporaryFile> create_temporary_file(const std::filesystem::path& directory) {
    for (int attempt = 0; attempt < kMaxTemporaryAttempts; ++attempt) {
        if (attempt == kReseedBeforeAttempt)
            reseed_temporary_names();
        std::filesystem::path candidate = directory / random_temporary_name();
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            return TemporaryFile{std::move(candidate), fd};
        if (errno == EEXIST || errno == EADDRINUSE || errno == EINTR)
            continue;
        return fail(system_error(errno));
    }
    return fail("too many temporary files exist");
}

Result<std::filesystem::path> absolute_directory(const std::filesystem::path& directory) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(directory, error);
    if (error)
        return fail(error.message());
    return absolute;
}

// Fills, flushes and renames the temporary file over the target. On failure
// the caller removes the temporary file.
Status persist(const TemporaryFile& temporary, const std::filesystem::path& target,
               std::string_view content, std::optional<mode_t> permissions) {
    if (auto written = write_all(temporary.fd, content); !written)
        return fail("Could not write temporary file: " + written.error());
    if (::fsync(temporary.fd) != 0)
        return fail("Could not sync temporary file: " + system_error(errno));
    if (permissions && ::fchmod(temporary.fd, *permissions) != 0)
        return fail("Could not preserve config permissions: " + system_error(errno));
    if (::rename(temporary.path.c_str(), target.c_str()) != 0)
        return fail("Could not atomically replace " + target.string() +
                    ": failed to persist temporary file: " + system_error(errno));
    return {};
}

// Makes the rename itself durable; a failure here changes nothing the reader
// can see, so it is not reported.
void sync_directory(const std::filesystem::path& directory) {
    FileDescriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        (void)::fsync(fd.get());
}

} // namespace

Result<std::optional<std::string>>
PosixConfigFiles::read_optional_file(const std::filesystem::path& path, std::string_view label) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        return fail("Could not inspect " + std::string(label) + ": " + system_error(errno));
    }
    if (S_ISLNK(info.st_mode))
        return fail(std::string(label) +
                    " is a symbolic link. Kestrelon will not replace it: " + path.string());
    // Only regular files are read: a FIFO or a device would block or never end.
    if (!S_ISREG(info.st_mode))
        return fail(std::string(label) + " is not a regular file: " + path.string());
    auto bytes = read_whole_file(path);
    if (!bytes)
        return fail("Could not read " + std::string(label) + ": " + bytes.error());
    return std::optional(std::move(*bytes));
}

Status PosixConfigFiles::write_file_atomically(const std::filesystem::path& path,
                                               std::string_view content) {
    const std::filesystem::path parent = path.parent_path();
    if (parent.empty() || !path.has_filename())
        return fail("Invalid config path: " + path.string());
    std::error_code created;
    std::filesystem::create_directories(parent, created);
    if (created)
        return fail("Could not create " + parent.string() + ": " + created.message());

    std::optional<mode_t> permissions;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode))
            return fail("Refusing to replace symbolic link: " + path.string());
        permissions = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        return fail("Could not inspect " + path.string() + ": " + system_error(errno));
    }

    auto directory = absolute_directory(parent);
    auto temporary = directory ? create_temporary_file(*directory)
                               : Result<TemporaryFile>(fail(directory.error()));
    if (!temporary)
        return fail("Could not create temporary file: " + temporary.error());
    FileDescriptor fd(temporary->fd);
    if (auto persisted = persist(*temporary, path, content, permissions); !persisted) {
        ::unlink(temporary->path.c_str());
        return persisted;
    }
    sync_directory(*directory);
    fd.close();

    auto written = read_whole_file(path);
    if (!written)
        return fail("Could not verify " + path.string() + ": " + written.error());
    if (*written != content)
        return fail("Post-write verification failed for " + path.string());
    return {};
}

bool PosixConfigFiles::entry_exists(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

Status PosixConfigFiles::remove_file(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0)
        return fail(system_error(errno));
    return {};
}

} // namespace kestrelon
