#pragma once

// The settings store's file access on POSIX, over the shared file layer
// (posix_file.h): only regular files are read, and a save replaces the file
// atomically, keeping its mode. A save goes through a symbolic link only to a
// regular file, or to one that does not exist yet; a link to anything else
// (a device, a FIFO, a directory) is refused and nothing is written. Saves
// lock `.<name>.lock` beside the file with flock, which every process's
// saves take; an unreadable file is renamed to `<name>.unreadable-<unix ms>`.

#include "core/settings/settings_file_io.h"

namespace kestrelon {

class PosixSettingsFileIo final : public SettingsFileIo {
public:
    Result<std::optional<std::string>> read(const std::filesystem::path& path) override;
    Status write_atomically(const std::filesystem::path& path, std::string_view bytes) override;
    Result<std::filesystem::path> move_aside(const std::filesystem::path& path) override;
    Result<std::unique_ptr<SettingsFileLock>> lock(const std::filesystem::path& path) override;
    void remove_stale_temporaries(const std::filesystem::path& path) override;
};

} // namespace kestrelon
