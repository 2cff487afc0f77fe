#pragma once

// ConfigFiles over POSIX calls: lstat before every read, O_NOFOLLOW opens,
// O_EXCL temporary files, fsync and one rename per write.

#include "core/adapters/config_files.h"

namespace kestrelon {

class PosixConfigFiles final : public ConfigFiles {
public:
    Result<std::optional<std::string>> read_optional_file(const std::filesystem::path& path,
                                                          std::string_view label) override;
    Status write_file_atomically(const std::filesystem::path& path,
                                 std::string_view content) override;
    bool entry_exists(const std::filesystem::path& path) override;
    Status remove_file(const std::filesystem::path& path) override;
};

} // namespace kestrelon
