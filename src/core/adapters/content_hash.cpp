#include "core/adapters/content_hash.h"

#include <array>

namespace kestrelon {

std::string content_hash(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    static constexpr std::array<char, 16> kDigits{'0', '1', '2', '3', '4', '5', '6', '7',
                                                  '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = kDigits[hash & 0xf];
        hash >>= 4;
    }
    return text;
}

namespace {

std::string_view suffix_of(BackupKind kind) {
    switch (kind) {
    case BackupKind::OriginalBackup:
        return ".kestrelon-backup-";
    case BackupKind::SafetySnapshot:
        return ".kestrelon-backup-repair-";
    case BackupKind::RestoreBaseline:
        return ".kestrelon-restore-baseline-";
    }
    return ".kestrelon-backup-";
}

} // namespace

std::filesystem::path backup_path(const std::filesystem::path& config, BackupKind kind,
                                  std::uint64_t time) {
    // A configuration path always ends in a file name; "config" only guards a
    // caller that passes a directory-like path.
    std::string base = config.filename().string();
    if (base.empty())
        base = "config";
    return config.parent_path() / (base + std::string(suffix_of(kind)) + std::to_string(time));
}

} // namespace kestrelon
