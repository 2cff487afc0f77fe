// The one-instance lock over real files in a throwaway folder: one holder at
// a time, the lock gone with its holder, and no folder or file that another
// user could have made or could write accepted.

#include "platform/posix/instance_lock.h"
#include "temporary_home.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <variant>

namespace kestrelon {
namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    InstanceLockLocation location() const {
        return instance_lock_location((home_ / "runtime").string(), std::nullopt, std::nullopt)
            .value();
    }

    testing::TemporaryHome home_;
};

TEST_F(InstanceLockTest, OneHolderAtATime) {
    {
        auto first = take_instance_lock(location());
        ASSERT_TRUE(first) << first.error();
        ASSERT_TRUE(std::holds_alternative<InstanceLock>(*first));
        // The folder did not exist yet; it is made private.
        struct stat info {};
        ASSERT_EQ(::stat(location().directory.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);

        auto second = take_instance_lock(location());
        ASSERT_TRUE(second) << second.error();
        EXPECT_TRUE(std::holds_alternative<AnotherInstanceRunning>(*second));
    }
    // The holder is gone; its file stays and the lock is free again.
    EXPECT_TRUE(std::filesystem::exists(location().path));
    auto third = take_instance_lock(location());
    ASSERT_TRUE(third) << third.error();
    EXPECT_TRUE(std::holds_alternative<InstanceLock>(*third));
}

TEST_F(InstanceLockTest, RefusesWhatAnotherUserCouldHaveMadeOrWrite) {
    const std::string folder = location().directory;
    const std::string refused_folder =
        "Refusing the lock folder " + folder + ": it is not a folder only this user can write";
    struct Case {
        const char* desc;
        void (*arrange)(const InstanceLockLocation&);
        std::string error;
        bool needs_root = false;
    };
    const Case cases[] = {
        {"a folder anyone can write",
         [](const InstanceLockLocation& at) {
             ::mkdir(at.directory.c_str(), 0700);
             ::chmod(at.directory.c_str(), 0777);
         },
         refused_folder},
        {"a folder of another user",
         [](const InstanceLockLocation& at) {
             ::mkdir(at.directory.c_str(), 0700);
             (void)!::chown(at.directory.c_str(), 65534, 65534);
         },
         refused_folder, /*needs_root=*/true},
        {"a file in place of the folder",
         [](const InstanceLockLocation& at) {
             std::filesystem::create_directories(std::filesystem::path(at.directory).parent_path());
             ::close(::open(at.directory.c_str(), O_CREAT | O_WRONLY, 0600));
         },
         refused_folder},
        {"a link in place of the lock file",
         [](const InstanceLockLocation& at) {
             ::mkdir(at.directory.c_str(), 0700);
             (void)!::symlink("/etc/passwd", at.path.c_str());
         },
         "Could not open the lock file " + location().path + ": Too many levels of symbolic links"},
        {"a lock file of another user",
         [](const InstanceLockLocation& at) {
             ::mkdir(at.directory.c_str(), 0700);
             ::close(::open(at.path.c_str(), O_CREAT | O_WRONLY, 0600));
             (void)!::chown(at.path.c_str(), 65534, 65534);
         },
         "Refusing the lock file " + location().path + ": it is not a file of this user",
         /*needs_root=*/true},
    };
    for (const Case& c : cases) {
        if (c.needs_root && ::getuid() != 0) {
            std::printf("SKIPPED %s: changing a file's owner needs root\n", c.desc);
            continue;
        }
        std::filesystem::remove_all(home_ / "runtime");
        c.arrange(location());
        auto claim = take_instance_lock(location());
        ASSERT_FALSE(claim) << c.desc;
        EXPECT_EQ(claim.error(), c.error) << c.desc;
    }
}

} // namespace
} // namespace kestrelon
