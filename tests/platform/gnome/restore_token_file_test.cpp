#include "platform/gnome/restore_token_file.h"

#include "tests/platform/posix/temporary_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kestrelon {
namespace {

using testing::TemporaryHome;

mode_t permissions_of(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST(RestoreTokenFile, EachNewTokenReplacesTheLastOnlyTheUserCanRead) {
    TemporaryHome home;
    const auto path = home / "data/dev.kestrelon.app/remote-desktop-restore-token";
    RestoreTokenFile file(path);
    EXPECT_EQ(file.read(), std::nullopt) << "nothing stored yet";

    const mode_t previous = ::umask(022);
    const Status first = file.write("token-1");
    const Status second = file.write("token-2");
    ::umask(previous);
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(file.read(), "token-2");
    EXPECT_EQ(permissions_of(path), 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left beside it";
}

TEST(RestoreTokenFile, AFailedWriteNamesTheFileButNeverTheToken) {
    TemporaryHome home;
    home.write("data", "a file where the folder should be");
    RestoreTokenFile file(home / "data/remote-desktop-restore-token");
    const Status written = file.write("secret-token");
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find((home / "data/remote-desktop-restore-token").string()),
              std::string::npos)
        << written.error();
    EXPECT_EQ(written.error().find("secret-token"), std::string::npos) << written.error();
    EXPECT_EQ(file.read(), std::nullopt);
}

TEST(RestoreTokenFile, AnEmptyOrUnreadableFileHoldsNoToken) {
    TemporaryHome home;
    home.write("empty", "");
    EXPECT_EQ(RestoreTokenFile(home / "empty").read(), std::nullopt);
    std::filesystem::create_directories(home / "folder");
    EXPECT_EQ(RestoreTokenFile(home / "folder").read(), std::nullopt);
}

} // namespace
} // namespace kestrelon
