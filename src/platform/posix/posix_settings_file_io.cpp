#include "platform/posix/posix_settings_file_io.h"

#include "platform/posix/posix_file.h"
#include "platform/posix/temporary_name.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrelon {
namespace {

// Linux gives up on a path after 40 links; so does the settings file.
constexpr int kMaxLinkHops = 40;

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

std::string describe(const ReplaceFailure& failure, const std::filesystem::path& target,
                     const std::filesystem::path& directory) {
    using Step = ReplaceFailure::Step;
    switch (failure.step) {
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

// "." + the file name + "." + six random characters, beside the target.
auto temporary_name_for(const std::filesystem::path& target) {
    return [base = "." + target.filename().string() + "."](int) {
        return base + random_temporary_name().substr(4);
    };
}

} // namespace

std::optional<std::string> PosixSettingsFileIo::read(const std::filesystem::path& path) {
    // Anything but a regular file (a FIFO would block the start-up forever)
    // reads as unreadable, which the store treats as an empty settings object.
    auto bytes = read_regular_file(path, FollowLinks::Yes);
    if (!bytes)
        return std::nullopt;
    return std::move(*bytes);
}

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
        return fail(describe(replaced.error(), target, directory));
    return {};
}

} // namespace kestrelon
