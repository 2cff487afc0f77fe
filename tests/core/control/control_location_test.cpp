#include "core/control/control_location.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

TEST(ControlLocation, RuntimeFolderOrAPrivateFolderNamedWithTheUserId) {
    struct Case {
        const char* desc;
        std::optional<std::string> runtime;
        std::string temporary;
        std::string socket;
        bool fallback;
    };
    const Case cases[] = {
        {"runtime folder", "/run/user/1000", "/tmp",
         "/run/user/1000/dev.kestrelon.app/control.sock", false},
        {"trailing slash", "/run/user/1000/", "/tmp",
         "/run/user/1000/dev.kestrelon.app/control.sock", false},
        {"unset", std::nullopt, "/tmp", "/tmp/dev.kestrelon.app-1000/control.sock", true},
        {"relative runtime folder", "run/user", "/tmp", "/tmp/dev.kestrelon.app-1000/control.sock",
         true},
        {"other temporary folder", std::nullopt, "/var/tmp/",
         "/var/tmp/dev.kestrelon.app-1000/control.sock", true},
        {"relative temporary folder", std::nullopt, "tmp",
         "/tmp/dev.kestrelon.app-1000/control.sock", true},
        {"temporary folder is the root", std::nullopt, "/", "/dev.kestrelon.app-1000/control.sock",
         true},
    };
    for (const Case& c : cases) {
        ControlLocation location = control_location(c.runtime, c.temporary, 1000);
        EXPECT_EQ(location.socket_path, c.socket) << c.desc;
        EXPECT_EQ(location.socket_path, location.directory + "/control.sock") << c.desc;
        EXPECT_EQ(location.private_fallback, c.fallback) << c.desc;
    }
}

TEST(ControlLocation, TheInstanceLockLivesInAFolderOnlyTheUserCanWrite) {
    using Path = std::optional<std::string>;
    struct Case {
        const char* desc;
        Path runtime, cache, home;
        Path lock;
    };
    const Case cases[] = {
        {"runtime folder", "/run/user/1000/", "/home/u/.cache", "/home/u",
         "/run/user/1000/dev.kestrelon.app.lock"},
        {"cache folder", std::nullopt, "/home/u/cache/", "/home/u",
         "/home/u/cache/dev.kestrelon.app.lock"},
        {"the home's cache folder", "run/user", std::nullopt, "/home/u/",
         "/home/u/.cache/dev.kestrelon.app.lock"},
        {"relative cache folder", std::nullopt, "cache", "/home/u",
         "/home/u/.cache/dev.kestrelon.app.lock"},
        {"nothing absolute", std::nullopt, "cache", "home", std::nullopt},
    };
    for (const Case& c : cases) {
        auto location = instance_lock_location(c.runtime, c.cache, c.home);
        EXPECT_EQ(location ? Path(location->path) : std::nullopt, c.lock) << c.desc;
        if (location) {
            EXPECT_EQ(location->path, location->directory + "/dev.kestrelon.app.lock") << c.desc;
        }
    }
}

} // namespace
} // namespace kestrelon
