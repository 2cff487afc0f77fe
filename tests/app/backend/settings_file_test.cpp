#include "platform/posix/posix_settings_file_io.h"
#include "platform/posix/thread_debounce_timer.h"

#include "tests/app/backend/temporary_environment.h"

#include <gtest/gtest.h>

#include <future>
#include <sys/stat.h>

namespace kestrelon {
namespace {

TEST(PosixSettingsFileIo, WritesAtomicallyAndReadsBack) {
    testing::TemporaryEnvironment environment;
    PosixSettingsFileIo io;
    const auto path = environment.root() / "new" / "dir" / "settings.json";
    EXPECT_FALSE(io.read(path)) << "missing file";
    ASSERT_TRUE(io.write_atomically(path, "{\"a\": 1}\n"));
    EXPECT_EQ(io.read(path), "{\"a\": 1}\n");
    ASSERT_TRUE(io.write_atomically(path, "{}\n"));
    EXPECT_EQ(io.read(path), "{}\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(PosixSettingsFileIo, FailureNamesThePath) {
    testing::TemporaryEnvironment environment;
    PosixSettingsFileIo io;
    const auto target = environment.root() / "settings.json";
    std::filesystem::create_directories(target); // a directory cannot be replaced by a file
    Status written = io.write_atomically(target, "{}");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "Could not replace " + target.string() + ": Is a directory");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(environment.root()),
                            std::filesystem::directory_iterator()),
              3)
        << "home, bin, settings.json: no temporary file left behind";
}

mode_t mode_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(PosixSettingsFileIo, NonRegularFilesAreUnreadable) {
    testing::TemporaryEnvironment environment;
    PosixSettingsFileIo io;
    const auto fifo = environment.root() / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading blocks until a writer comes: start-up hung here.
    auto read = std::async(std::launch::async, [&] { return io.read(fifo); });
    ASSERT_EQ(read.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "reading a FIFO must not block";
    EXPECT_FALSE(read.get());
    EXPECT_FALSE(io.read(environment.root())) << "a directory";
}

TEST(PosixSettingsFileIo, SaveKeepsTheModeAndNewFilesFollowTheUmask) {
    testing::TemporaryEnvironment environment;
    PosixSettingsFileIo io;
    const auto private_file = environment.root() / "private.json";
    ASSERT_TRUE(io.write_atomically(private_file, "{}\n"));
    ASSERT_EQ(::chmod(private_file.c_str(), 0600), 0);
    ASSERT_TRUE(io.write_atomically(private_file, "{\"a\": 1}\n"));
    EXPECT_EQ(mode_of(private_file), 0600u);

    const mode_t previous = ::umask(077);
    Status created = io.write_atomically(environment.root() / "new.json", "{}\n");
    ::umask(previous);
    ASSERT_TRUE(created) << created.error();
    EXPECT_EQ(mode_of(environment.root() / "new.json"), 0600u);
}

TEST(PosixSettingsFileIo, SaveWritesThroughASymlinkToItsTarget) {
    testing::TemporaryEnvironment environment;
    PosixSettingsFileIo io;
    const auto dotfiles = environment.root() / "dotfiles";
    const auto data = environment.root() / "data";
    std::filesystem::create_directories(dotfiles);
    std::filesystem::create_directories(data);
    const auto target = dotfiles / "kestrelon-settings.json";
    const auto link = data / "kestrelon-settings.json";
    std::filesystem::create_symlink("../dotfiles/kestrelon-settings.json", link);

    ASSERT_TRUE(io.write_atomically(link, "{\"a\": 1}\n")) << "a dangling link creates its target";
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(io.write_atomically(link, "{\"a\": 2}\n"));

    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
    EXPECT_EQ(io.read(link), "{\"a\": 2}\n");
    EXPECT_EQ(io.read(target), "{\"a\": 2}\n");
    EXPECT_EQ(mode_of(target), 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dotfiles),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file left beside the target";
}

TEST(ThreadDebounceTimer, LatestArmingWins) {
    ThreadDebounceTimer timer;
    std::promise<int> fired;
    int superseded_runs = 0;
    timer.arm(std::chrono::milliseconds(50), [&] { ++superseded_runs; });
    timer.arm(std::chrono::milliseconds(1), [&] { fired.set_value(2); });
    auto result = fired.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(result.get(), 2);
    EXPECT_EQ(superseded_runs, 0);
}

TEST(ThreadDebounceTimer, DestructionDropsAPendingFiring) {
    bool ran = false;
    {
        ThreadDebounceTimer timer;
        timer.arm(std::chrono::hours(1), [&] { ran = true; });
    }
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace kestrelon
