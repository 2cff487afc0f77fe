#include "core/adapters/content_hash.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

TEST(ContentHash, IsSixteenDigitFnv1a) {
    struct Case {
        const char* desc;
        std::string input;
        const char* want;
    };
    const Case cases[] = {
        {"empty content is the offset basis", "", "cbf29ce484222325"},
        {"abc", "abc", "e71fa2190541574b"},
        {"single byte a", "a", "af63dc4c8601ec8c"},
        {"a zero byte counts", std::string("\0", 1), "af63bd4c8601b7df"},
        {"high bytes hash as unsigned", "\xff", "af64724c8602eb6e"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(content_hash(c.input), c.want) << c.desc;
}

TEST(BackupPath, SiblingNamedAfterTheConfig) {
    struct Case {
        BackupKind kind;
        std::uint64_t time;
        const char* want;
    };
    const Case cases[] = {
        {BackupKind::OriginalBackup, 1700000000,
         "/h/.claude/keybindings.json.kestrelon-backup-1700000000"},
        {BackupKind::SafetySnapshot, 1700000000123,
         "/h/.claude/keybindings.json.kestrelon-backup-repair-1700000000123"},
        {BackupKind::RestoreBaseline, 1700000000123,
         "/h/.claude/keybindings.json.kestrelon-restore-baseline-1700000000123"},
        {BackupKind::OriginalBackup, 0, "/h/.claude/keybindings.json.kestrelon-backup-0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(backup_path("/h/.claude/keybindings.json", c.kind, c.time).string(), c.want);
}

} // namespace
} // namespace kestrelon
