#include "platform/posix/posix_config_files.h"

#include "platform/posix/posix_file.h"
#include "platform/posix/temporary_name.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrelon {
namespace {

constexpr int kReseedBeforeAttempt = 3;

// ".tmp" and six random characters; repeated collisions hint at a predictable
// seed, so the generator is re-seeded from the system before the fourth try.
std::string config_temporary_name(int attempt) {
    if (attempt == kReseedBeforeAttempt)
        reseed_temporary_names();
    return random_temporary_name();
}

Result<std::filesystem::path> absolute_directory(const std::filesystem::path& directory) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(directory, error);
    if (error)
        return fail(error.message());
    return absolute;
}

std::string describe(const ReplaceFailure& failure, const std::filesystem::path& target) {
    using Step = ReplaceFailure::Step;
    switch (failure.step) {
    case Step::Inspect:
        return "Could not inspect " + target.string() + ": " + failure.message;
    case Step::NotRegular:
        return "Refusing to replace " + target.string() + ": " + failure.message;
    case Step::CreateTemporary:
        return "Could not create temporary file: " + failure.message;
    case Step::Write:
        return "Could not write temporary file: " + failure.message;
    case Step::Sync:
        return "Could not sync temporary file: " + failure.message;
    case Step::SetMode:
        return "Could not preserve config permissions: " + failure.message;
    case Step::Close:
    case Step::Rename:
        break;
    }
    return "Could not atomically replace " + target.string() +
           ": failed to persist temporary file: " + failure.message;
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
    return std::optional(TRY(with_context(read_regular_file(path, FollowLinks::No),
                                          "Could not read " + std::string(label))));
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

    const std::filesystem::path directory =
        TRY(with_context(absolute_directory(parent), "Could not create temporary file"));
    ReplaceOptions options{
        .temporary_name = config_temporary_name, .mode = permissions, .create_mode = 0600};
    if (auto replaced = replace_atomically(path, directory, content, options); !replaced)
        return fail(describe(replaced.error(), path));

    const std::string written = TRY(with_context(read_regular_file(path, FollowLinks::No),
                                                 "Could not verify " + path.string()));
    if (written != content)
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
