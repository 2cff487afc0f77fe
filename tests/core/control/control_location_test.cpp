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

} // namespace
} // namespace kestrelon
