#pragma once

// The file access the settings store needs, kept behind an interface so the
// store's logic runs against an in-memory file system in tests. The real
// implementation is PosixSettingsFileIo (platform/posix).

#include "core/result.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

// Held while a save reads, merges and replaces the file; released when
// destroyed.
class SettingsFileLock {
public:
    virtual ~SettingsFileLock() = default;
};

class SettingsFileIo {
public:
    virtual ~SettingsFileIo() = default;

    // The whole file; nullopt when there is no file. An error (the reason)
    // when something is there that cannot be read: the store never replaces
    // such a file without moving it aside first.
    virtual Result<std::optional<std::string>> read(const std::filesystem::path& path) = 0;

    // Replaces the file with `bytes` atomically (a temporary file in the same
    // directory, written, flushed to disk and renamed over the target),
    // creating the directory first. The error names the path and the reason.
    virtual Status write_atomically(const std::filesystem::path& path, std::string_view bytes) = 0;

    // Renames the regular file at `path` to `<name>.unreadable-<unix ms>` in
    // the same folder, keeping its mode and never replacing another file, and
    // returns the new path. Anything but a regular file is left in place.
    virtual Result<std::filesystem::path> move_aside(const std::filesystem::path& path) = 0;

    // The lock that every process's saves of `path` take, waiting while
    // another holds it. Creates the directory when needed.
    virtual Result<std::unique_ptr<SettingsFileLock>> lock(const std::filesystem::path& path) = 0;

    // Removes the temporary files that a save killed half-way left beside
    // `path`; none of a save still running is touched.
    virtual void remove_stale_temporaries(const std::filesystem::path& path) = 0;
};

} // namespace kestrelon
