#include "platform/posix/posix_config_files.h"

#include "platform/posix/temporary_name.h"
#include "tests/platform/posix/temporary_home.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kestrelon {
namespace {

namespace fs = std::filesystem;

class PosixConfigFilesTest : public ::testing::Test {
protected:
    testing::TemporaryHome home;
    PosixConfigFiles files;

    // Entries of a directory whose names start with ".tmp".
    int temporary_files_in(const fs::path& directory) {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(directory))
            count += entry.path().filename().string().starts_with(".tmp");
        return count;
    }

    mode_t mode_of(const fs::path& path) {
        struct stat info {};
        ::lstat(path.c_str(), &info);
        return info.st_mode & 07777;
    }
};

TEST_F(PosixConfigFilesTest, Reading) {
    home.write("plain", "bytes");
    home.write("empty", "");
    fs::create_directory(home / "directory");
    fs::create_symlink(home / "plain", home / "link");
    fs::create_symlink(home / "nowhere", home / "dangling");
    ::mkfifo((home / "fifo").c_str(), 0600);
    home.write("file", "x");

    struct Case {
        const char* name;
        Result<std::optional<std::string>> want;
    };
    const Case cases[] = {
        {"plain", std::optional<std::string>("bytes")},
        {"empty", std::optional<std::string>("")},
        {"absent", std::optional<std::string>()},
        {"directory", fail("tool config is not a regular file: " + (home / "directory").string())},
        {"link", fail("tool config is a symbolic link. Kestrelon will not replace it: " +
                      (home / "link").string())},
        {"dangling", fail("tool config is a symbolic link. Kestrelon will not replace it: " +
                          (home / "dangling").string())},
        {"fifo", fail("tool config is not a regular file: " + (home / "fifo").string())},
        {"file/below", fail("Could not inspect tool config: Not a directory")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(files.read_optional_file(home / c.name, "tool config"), c.want) << c.name;
}

TEST_F(PosixConfigFilesTest, WriteCreatesMissingDirectoriesAndAPrivateFile) {
    const fs::path target = home / ".kestrelon/adapters/claude.json";
    ASSERT_TRUE(files.write_file_atomically(target, "{}"));
    EXPECT_EQ(home.read(".kestrelon/adapters/claude.json"), "{}");
    EXPECT_EQ(mode_of(target), 0600u);
    EXPECT_EQ(temporary_files_in(target.parent_path()), 0);
}

TEST_F(PosixConfigFilesTest, WriteReplacesAndKeepsPermissions) {
    home.write("config", "old");
    fs::permissions(home / "config", fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read | fs::perms::others_read);
    ASSERT_TRUE(files.write_file_atomically(home / "config", "new content"));
    EXPECT_EQ(home.read("config"), "new content");
    EXPECT_EQ(mode_of(home / "config"), 0644u);

    ASSERT_TRUE(files.write_file_atomically(home / "config", ""));
    EXPECT_EQ(home.read("config"), "");
    EXPECT_EQ(fs::file_size(home / "config"), 0u);
    EXPECT_EQ(temporary_files_in(home.path()), 0);
}

TEST_F(PosixConfigFilesTest, WriteRefusesSymbolicLinks) {
    home.write("target", "theirs");
    fs::create_symlink(home / "target", home / "link");
    EXPECT_EQ(files.write_file_atomically(home / "link", "mine"),
              Status(fail("Refusing to replace symbolic link: " + (home / "link").string())));
    EXPECT_TRUE(fs::is_symlink(home / "link"));
    EXPECT_EQ(home.read("target"), "theirs");
    EXPECT_EQ(temporary_files_in(home.path()), 0);
}

TEST_F(PosixConfigFilesTest, WriteFailures) {
    home.write("file", "x");
    fs::create_directories(home / "directory/inner");
    ASSERT_EQ(::mkfifo((home / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* desc;
        fs::path path;
        std::string want;
    };
    const Case cases[] = {
        {"no parent", "keybindings.json", "Invalid config path: keybindings.json"},
        {"parent under a file", home / "file/sub/config",
         "Could not create " + (home / "file/sub").string() + ": Not a directory"},
        {"target is a directory", home / "directory",
         "Refusing to replace " + (home / "directory").string() + ": not a regular file"},
        // A rename would have put a regular file in place of the FIFO (or, as
        // root, of a device node).
        {"target is a FIFO", home / "fifo",
         "Refusing to replace " + (home / "fifo").string() + ": not a regular file"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(files.write_file_atomically(c.path, "x"), Status(fail(c.want))) << c.desc;
    EXPECT_TRUE(fs::is_fifo(home / "fifo"));
    EXPECT_TRUE(fs::is_directory(home / "directory/inner"));
    EXPECT_EQ(temporary_files_in(home.path()), 0) << "a failed write leaves no temporary file";
}

TEST_F(PosixConfigFilesTest, StaleTemporaryNameIsSkipped) {
    seed_temporary_names(42);
    const std::string first = random_temporary_name();
    EXPECT_EQ(first.size(), 10u);
    EXPECT_TRUE(first.starts_with(".tmp"));
    home.write(first, "stale");
    seed_temporary_names(42);
    ASSERT_TRUE(files.write_file_atomically(home / "config", "fresh"));
    EXPECT_EQ(home.read(first), "stale");
    EXPECT_EQ(home.read("config"), "fresh");
}

TEST_F(PosixConfigFilesTest, TemporaryNamesUseTheWholeAlphabet) {
    std::string seen;
    for (int i = 0; i < 2000; ++i)
        for (char c : random_temporary_name().substr(4))
            if (seen.find(c) == std::string::npos)
                seen += c;
    EXPECT_EQ(seen.size(), 62u);
    for (char c : seen)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
}

TEST_F(PosixConfigFilesTest, ConfigUnchanged) {
    home.write("config", "abc");
    struct Case {
        const char* desc;
        const char* name;
        bool existed;
        const char* bytes;
        bool want;
    };
    const Case cases[] = {
        {"same bytes", "config", true, "abc", true}, {"other bytes", "config", true, "abd", false},
        {"appeared", "config", false, "", false},    {"disappeared", "absent", true, "abc", false},
        {"still absent", "absent", false, "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(config_unchanged(files, home / c.name, c.existed, c.bytes), c.want) << c.desc;
    fs::create_symlink(home / "config", home / "link");
    EXPECT_EQ(config_unchanged(files, home / "link", true, "abc"),
              Result<bool>(fail("tool config is a symbolic link. Kestrelon will not replace it: " +
                                (home / "link").string())));
}

TEST_F(PosixConfigFilesTest, EntriesAndRemoval) {
    fs::create_symlink(home / "nowhere", home / "dangling");
    EXPECT_TRUE(files.entry_exists(home / "dangling"));
    EXPECT_FALSE(files.entry_exists(home / "absent"));
    EXPECT_TRUE(files.remove_file(home / "dangling"));
    EXPECT_FALSE(files.entry_exists(home / "dangling"));
    EXPECT_EQ(files.remove_file(home / "absent"), Status(fail("No such file or directory")));
}

} // namespace
} // namespace kestrelon
