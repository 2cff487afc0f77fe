#pragma once

// The file operations the tool adapters are built from. Every file they touch
// (a tool's configuration, a backup, an adapter manifest) is read whole and
// written whole through this interface, never through a symbolic link.
// The POSIX implementation lives in platform/posix/posix_config_files.h;
// tests may substitute their own.

#include "core/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

// The label that names a file in the read errors, for example
// "tool config is a symbolic link. Kestrelon will not replace it: /h/x".
namespace read_label {
inline constexpr std::string_view kToolConfig = "tool config";
inline constexpr std::string_view kCurrentToolConfig = "current tool config";
inline constexpr std::string_view kAdapterManifest = "adapter manifest";
inline constexpr std::string_view kAdapterBackup = "adapter backup";
} // namespace read_label

class ConfigFiles {
public:
    virtual ~ConfigFiles() = default;

    // The file's bytes, nullopt when it does not exist, or an error such as
    // "Could not read tool config: Permission denied".
    virtual Result<std::optional<std::string>> read_optional_file(const std::filesystem::path& path,
                                                                  std::string_view label) = 0;

    // Replaces the file by one rename after a flush, keeps its permissions and
    // reads it back; on success the file holds exactly `content`.
    virtual Status write_file_atomically(const std::filesystem::path& path,
                                         std::string_view content) = 0;

    // Whether the path's own metadata can be read (a symbolic link counts).
    virtual bool entry_exists(const std::filesystem::path& path) = 0;

    // Deletes one file; the error is the system's message alone.
    virtual Status remove_file(const std::filesystem::path& path) = 0;
};

// True when the file is still exactly as read earlier: the same existence and,
// when it exists, the same bytes. Reads with the label "tool config".
Result<bool> config_unchanged(ConfigFiles& files, const std::filesystem::path& path, bool existed,
                              std::string_view bytes);

} // namespace kestrelon
