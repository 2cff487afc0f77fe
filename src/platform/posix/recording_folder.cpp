#include "platform/posix/recording_folder.h"

#include "platform/posix/posix_file.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrelon {
namespace {

std::string folder_path(const std::string& temporary_directory) {
    return temporary_directory + "/kestrelon-utterances-" + std::to_string(::getuid());
}

// The folder's own lock serialises creating a recording with sweeping, so a
// sweep never sees a recording between its creation and its lock.
Result<UniqueFd> lock_folder(const std::string& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd)
        return fail("Could not open " + folder + ": " + system_error(errno));
    while (::flock(fd.get(), LOCK_EX) != 0)
        if (errno != EINTR)
            return fail("Could not lock " + folder + ": " + system_error(errno));
    return fd;
}

// Whether the recording is held by a living sidecar; one that cannot be
// opened (not a regular file, say) is nobody's.
bool held(int folder, const char* name) {
    UniqueFd file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    return file && ::flock(file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

struct CloseListing {
    void operator()(DIR* listing) const { ::closedir(listing); }
};

} // namespace

Result<std::string> private_recording_folder(const std::string& temporary_directory) {
    std::string folder = folder_path(temporary_directory);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return fail("Could not create " + folder + ": " + system_error(errno));
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return fail("Could not open " + folder + ": " + system_error(errno));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return fail(folder + " is not a private folder of this user");
    return folder;
}

Result<HeldRecording> HeldRecording::create(const std::string& temporary_directory,
                                            std::string_view bytes) {
    std::string folder = TRY(private_recording_folder(temporary_directory));
    UniqueFd folder_lock = TRY(lock_folder(folder));
    std::string path = folder + "/utterance-XXXXXX.wav";
    UniqueFd file(::mkostemps(path.data(), 4, O_CLOEXEC));
    if (!file)
        return fail("Could not create " + path + ": " + system_error(errno));
    HeldRecording recording(path, std::move(file));
    if (::flock(recording.lock_.get(), LOCK_EX) != 0)
        return fail("Could not lock " + path + ": " + system_error(errno));
    folder_lock.reset();
    if (auto written = write_all(recording.lock_.get(), bytes); !written)
        return fail("Could not write " + path + ": " + written.error());
    return recording;
}

HeldRecording::HeldRecording(HeldRecording&& other) noexcept
    : path_(std::exchange(other.path_, {})), lock_(std::move(other.lock_)) {}

HeldRecording::~HeldRecording() {
    if (!path_.empty())
        ::unlink(path_.c_str());
}

Status remove_abandoned_recordings(const std::string& temporary_directory) {
    std::string folder = folder_path(temporary_directory);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 && errno == ENOENT)
        return {};
    TRY(private_recording_folder(temporary_directory));
    UniqueFd folder_lock = TRY(lock_folder(folder));
    std::unique_ptr<DIR, CloseListing> listing(
        ::fdopendir(::fcntl(folder_lock.get(), F_DUPFD_CLOEXEC, 0)));
    if (!listing)
        return fail("Could not list " + folder + ": " + system_error(errno));
    while (const dirent* entry = ::readdir(listing.get())) {
        std::string_view name = entry->d_name;
        if (name == "." || name == ".." || held(folder_lock.get(), entry->d_name))
            continue;
        if (::unlinkat(folder_lock.get(), entry->d_name, 0) != 0 && errno != ENOENT)
            return fail("Could not remove " + folder + "/" + std::string(name) + ": " +
                        system_error(errno));
    }
    return {};
}

} // namespace kestrelon
