#pragma once

// The settings store's file access on POSIX: whole-file reads and atomic
// replacement (temporary file beside the target, write, fsync, rename, then
// fsync of the directory so the rename itself survives a crash).

#include "core/settings/settings_file_io.h"

namespace kestrelon {

class PosixSettingsFileIo final : public SettingsFileIo {
public:
    std::optional<std::string> read(const std::filesystem::path& path) override;
    Status write_atomically(const std::filesystem::path& path, std::string_view bytes) override;
};

} // namespace kestrelon
