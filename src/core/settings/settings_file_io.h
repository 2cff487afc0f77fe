#pragma once

// The file access the settings store needs, kept behind an interface so the
// store's logic runs against an in-memory file system in tests. The real
// implementation is PosixSettingsFileIo (platform/posix).

#include "core/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

class SettingsFileIo {
public:
    virtual ~SettingsFileIo() = default;

    // The whole file, or nullopt when it is missing or cannot be read: the
    // store treats both as an empty settings object.
    virtual std::optional<std::string> read(const std::filesystem::path& path) = 0;

    // Replaces the file with `bytes` atomically (a temporary file in the same
    // directory, written, flushed to disk and renamed over the target),
    // creating the directory first. The error names the path and the reason.
    virtual Status write_atomically(const std::filesystem::path& path, std::string_view bytes) = 0;
};

} // namespace kestrelon
