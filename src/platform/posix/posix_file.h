#pragma once

// The POSIX file layer every reader and writer of files shares (descriptors
// are owned by UniqueFd): whole-file reads that refuse anything but a regular
// file, writes that write every byte, and atomic replacement (a temporary file beside the target,
// written, flushed, renamed over it, then the directory flushed so the rename
// survives a crash). Callers choose the temporary names and the permissions
// and word their own errors from the step that failed.
//
//     auto bytes = read_regular_file(path, FollowLinks::No);
//     auto replaced = replace_atomically(path, text, {.temporary_name = name_rule});

#include "core/result.h"
#include "platform/posix/unique_fd.h"

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace kestrelon {

// The operating system's message for an errno value.
std::string system_error(int error);

enum class FollowLinks { No, Yes };

// The whole content of a regular file; the error is the system's message
// alone (EINVAL's for a FIFO, a device or a directory). Opening never blocks,
// so a FIFO put in the file's place cannot hang the caller.
Result<std::string> read_regular_file(const std::filesystem::path& path, FollowLinks follow);

// Writes every byte, retrying interrupted writes; the error is the system's message.
Status write_all(int fd, std::string_view content);

// Best effort: some file systems refuse fsync on a directory, and a failure
// changes nothing a reader can see.
void sync_directory(const std::filesystem::path& directory);

struct ReplaceOptions {
    // The name of the temporary file for the given attempt (0, 1, ...); a
    // name that exists is drawn again, up to 65,536 attempts.
    std::function<std::string(int attempt)> temporary_name;
    // The permissions the replaced file gets; none: the temporary file keeps
    // the mode it was created with, `create_mode` less the umask.
    std::optional<mode_t> mode;
    mode_t create_mode = 0600;
};

// The step of replace_atomically that failed, and the system's message.
// NotRegular: the target exists and is not a regular file.
struct ReplaceFailure {
    enum class Step { Inspect, NotRegular, CreateTemporary, Write, Sync, SetMode, Close, Rename };
    Step step;
    std::string message;
};

// Replaces `target` with `content` through a temporary file in `directory`
// (the target's, made absolute). Only a regular file or a missing one is
// replaced: anything else (a device, a FIFO, a socket, a directory, a
// symbolic link) fails before a byte is written. On failure the temporary
// file is removed and the target is untouched.
Result<void, ReplaceFailure> replace_atomically(const std::filesystem::path& target,
                                                const std::filesystem::path& directory,
                                                std::string_view content,
                                                const ReplaceOptions& options);

} // namespace kestrelon
