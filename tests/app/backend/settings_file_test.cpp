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
