#include "platform/posix/posix_settings_file_io.h"

#include "platform/posix/posix_file.h"
#include "platform/posix/system_epoch_clock.h"
#include "platform/posix/temporary_name.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <stdio.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestrelon {
namespace {

// Linux gives up on a path after 40 links; so does the settings file.
constexpr int kMaxLinkHops = 40;
// Names tried for an unreadable file's copy, one millisecond apart.
constexpr std::uint64_t kMaxAsideAttempts = 1000;

std::string describe(std::string_view what, const std::filesystem::path& path,
                     std::string_view reason) {
    return std::string(what) + " " + path.string() + ": " + std::string(reason);
}

// The file a save replaces: the path itself, or, when it is a symbolic link
// (a settings file kept in a dotfiles repository), the file it finally points
// at, which may not exist yet.
Result<std::filesystem::path> resolve_links(std::filesystem::path path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code error;
        const auto status = std::filesystem::symlink_status(path, error);
        if (error || !std::filesystem::is_symlink(status))
            return path;
        const auto target = std::filesystem::read_symlink(path, error);
        if (error)
            return fail(describe("Could not follow", path, error.message()));
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return fail(describe("Could not follow", path, system_error(ELOOP)));
}

std::string describe(const ReplaceFailure& failure, const std::filesystem::path& path,
                     const std::filesystem::path& target, const std::filesystem::path& directory) {
    using Step = ReplaceFailure::Step;
    switch (failure.step) {
    case Step::Inspect:
        return describe("Could not inspect", target, failure.message);
    case Step::NotRegular:
        if (target != path)
            return "Refusing to save " + path.string() + " through its link: " + target.string() +
                   " is not a regular file";
        return describe("Refusing to replace", target, failure.message);
    case Step::CreateTemporary:
        return describe("Could not create a temporary file in", directory, failure.message);
    case Step::Write:
        return describe("Could not write a temporary file in", directory, failure.message);
    case Step::Sync:
    case Step::Close:
        return describe("Could not flush a temporary file in", directory, failure.message);
    case Step::SetMode:
        return describe("Could not keep the permissions of", target, failure.message);
    case Step::Rename:
        break;
    }
    return describe("Could not replace", target, failure.message);
}

// A save's temporary file: "." + the file name + "." + six random characters,
// beside the target.
std::string temporary_prefix_for(const std::filesystem::path& target) {
    return "." + target.filename().string() + ".";
}

auto temporary_name_for(const std::filesystem::path& target) {
    return [prefix = temporary_prefix_for(target)](int) {
        return prefix + random_temporary_name().substr(4);
    };
}

// The file a lock beside `path` serialises saves with: hidden, and named so
// that it never looks like a temporary file.
std::filesystem::path lock_path_for(const std::filesystem::path& path) {
    return path.parent_path() / ("." + path.filename().string() + ".lock");
}

class PosixSettingsFileLock final : public SettingsFileLock {
public:
    explicit PosixSettingsFileLock(UniqueFd fd) : fd_(std::move(fd)) {}

private:
    // Closing the descriptor releases the flock.
    UniqueFd fd_;
};

// The temporary files of a save beside `target` that a killed process left.
std::vector<std::filesystem::path> temporaries_beside(const std::filesystem::path& target) {
    const std::string prefix = temporary_prefix_for(target);
    std::vector<std::filesystem::path> found;
    std::error_code error;
    // Advanced with an error code: a folder that cannot be listed has none.
    for (std::filesystem::directory_iterator entry(target.parent_path(), error), end;
         !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::error_code ignored;
        if (name.starts_with(prefix) && is_temporary_name_suffix(name.substr(prefix.size())) &&
            entry->is_regular_file(ignored) && !entry->is_symlink(ignored))
            found.push_back(entry->path());
    }
    return found;
}

// Renames without replacing: RENAME_NOREPLACE, or a hard link and an unlink
// where the file system lacks it. false: `to` exists.
Result<bool> rename_without_replacing(const std::filesystem::path& from,
                                      const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS)
        return fail(system_error(errno));
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST)
            return false;
        return fail(system_error(errno));
    }
    if (::unlink(from.c_str()) != 0)
        return fail(system_error(errno));
    return true;
}

} // namespace

Status PosixSettingsFileIo::write_atomically(const std::filesystem::path& path,
                                             std::string_view bytes) {
    const std::filesystem::path target = TRY(resolve_links(path));
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::absolute(target, error).parent_path();
    if (error)
        return fail(describe("Could not resolve", target, error.message()));
    std::filesystem::create_directories(directory, error);
    if (error)
        return fail(describe("Could not create", directory, error.message()));

    // An existing file keeps its permissions (a 0600 file stays private); a
    // new one gets 0666 less the umask, as any program's new file does.
    ReplaceOptions options{
        .temporary_name = temporary_name_for(target), .mode = std::nullopt, .create_mode = 0666};
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        options.mode = info.st_mode & 07777;
    if (auto replaced = replace_atomically(target, directory, bytes, options); !replaced)
        return fail(describe(replaced.error(), path, target, directory));
    return {};
}

Result<std::optional<std::string>> PosixSettingsFileIo::read(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // No file yet, or a link to a file not made yet: the first save makes it.
        if (errno == ENOENT)
            return std::nullopt;
        return fail(system_error(errno));
    }
    // Anything but a regular file (a FIFO would block the start-up forever)
    // cannot be read.
    if (!S_ISREG(info.st_mode))
        return fail("not a regular file");
    return std::optional(TRY(read_regular_file(path, FollowLinks::Yes)));
}

Result<std::filesystem::path> PosixSettingsFileIo::move_aside(const std::filesystem::path& path) {
    const std::filesystem::path target = TRY(resolve_links(path));
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0)
        return fail(describe("Could not inspect", target, system_error(errno)));
    if (!S_ISREG(info.st_mode))
        return fail(target.string() + " is not a regular file");
    const std::uint64_t now = TRY(SystemEpochClock().milliseconds_since_epoch());
    // A rename keeps the file's mode and owner; a later millisecond is taken
    // when a copy of that name exists already.
    for (std::uint64_t later = 0; later < kMaxAsideAttempts; ++later) {
        const std::filesystem::path aside =
            target.parent_path() /
            (target.filename().string() + ".unreadable-" + std::to_string(now + later));
        if (TRY(with_context(rename_without_replacing(target, aside),
                             "Could not move " + target.string()))) {
            sync_directory(target.parent_path());
            return aside;
        }
    }
    return fail("Could not move " + target.string() + ": too many unreadable copies exist");
}

Result<std::unique_ptr<SettingsFileLock>>
PosixSettingsFileIo::lock(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return fail(describe("Could not create", path.parent_path(), error.message()));
    const std::filesystem::path lock_path = lock_path_for(path);
    // O_NONBLOCK: a FIFO put in the lock's place must not hang the open.
    UniqueFd fd(
        ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd)
        return fail(describe("Could not open the lock", lock_path, system_error(errno)));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return fail(describe("Could not use the lock", lock_path, "not a regular file"));
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return fail(describe("Could not lock", lock_path, system_error(errno)));
    }
    return std::unique_ptr<SettingsFileLock>(
        std::make_unique<PosixSettingsFileLock>(std::move(fd)));
}

void PosixSettingsFileIo::remove_stale_temporaries(const std::filesystem::path& path) {
    auto target = resolve_links(path);
    if (!target || temporaries_beside(*target).empty())
        return;
    // A save keeps its temporary file only while it holds the lock, so what
    // is there once we hold it belongs to a save that died.
    auto held = lock(path);
    if (!held)
        return;
    for (const std::filesystem::path& stale : temporaries_beside(*target))
        (void)::unlink(stale.c_str());
}

} // namespace kestrelon
