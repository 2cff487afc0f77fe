#include "platform/posix/posix_settings_file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrelon {
namespace {

std::string describe(std::string_view what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting the error a delayed write may surface at close.
    int close() {
        int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

Status write_all(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail(describe("Could not write", path, errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

Status ensure_directory(const std::filesystem::path& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error)
        return fail("Could not create " + directory.string() + ": " + error.message());
    return {};
}

void sync_directory(const std::filesystem::path& directory) {
    // Best effort: some file systems refuse fsync on a directory.
    FileDescriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

} // namespace

std::optional<std::string> PosixSettingsFileIo::read(const std::filesystem::path& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;
    std::string content;
    char buffer[8192];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            return content;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

Status PosixSettingsFileIo::write_atomically(const std::filesystem::path& path,
                                             std::string_view bytes) {
    const std::filesystem::path directory = path.parent_path();
    TRY(ensure_directory(directory));
    std::string temporary = (directory / ("." + path.filename().string() + ".XXXXXX")).string();
    FileDescriptor fd(::mkstemp(temporary.data()));
    if (fd.get() < 0)
        return fail(describe("Could not create a temporary file in", directory, errno));
    auto discard = [&](std::string error) {
        ::unlink(temporary.c_str());
        return fail(std::move(error));
    };
    // mkstemp creates the file 0600; a settings file is ordinary user data.
    ::fchmod(fd.get(), 0644);
    if (Status written = write_all(fd.get(), bytes, temporary); !written)
        return discard(written.error());
    if (::fsync(fd.get()) != 0)
        return discard(describe("Could not flush", temporary, errno));
    if (fd.close() != 0)
        return discard(describe("Could not close", temporary, errno));
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return discard(describe("Could not replace", path, errno));
    sync_directory(directory);
    return {};
}

} // namespace kestrelon
