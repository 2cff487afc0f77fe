#pragma once

// The settings store's file access on POSIX, over the shared file layer
// (posix_file.h): only regular files are read, and a save replaces the file
// atomically, keeping its mode, through a symbolic link to the file it names.

#include "core/settings/settings_file_io.h"

namespace kestrelon {

class PosixSettingsFileIo final : public SettingsFileIo {
public:
    std::optional<std::string> read(const std::filesystem::path& path) override;
    Status write_atomically(const std::filesystem::path& path, std::string_view bytes) override;
};

} // namespace kestrelon
