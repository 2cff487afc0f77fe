#pragma once

// The content hash the manifest stores as `installedHash`, and the names of
// the backup files written beside a configuration.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestrelon {

// 64-bit FNV-1a as 16 lowercase hexadecimal digits: "abc" gives
// "e71fa2190541574b", empty content "cbf29ce484222325".
std::string content_hash(std::string_view bytes);

enum class BackupKind : std::uint8_t { OriginalBackup, SafetySnapshot, RestoreBaseline };

// The sibling of the configuration named base + suffix + time, e.g.
// keybindings.json.kestrelon-backup-1700000000 for an original backup (whole
// seconds) or keybindings.json.kestrelon-backup-repair-1700000000123 for a
// safety snapshot (milliseconds).
std::filesystem::path backup_path(const std::filesystem::path& config, BackupKind kind,
                                  std::uint64_t time);

} // namespace kestrelon
