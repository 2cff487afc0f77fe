#include "platform/wayland/foreign_toplevel_window_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace kestrelon {
namespace {

namespace fs = std::filesystem;

// An app id names its window's application through the desktop entry
// found first along the XDG data folders; only [Desktop Entry]'s Name counts.
TEST(DesktopEntryName, FirstEntryAlongTheDataFoldersNamesTheApp) {
    const fs::path root =
        fs::temp_directory_path() / ("kestrelon-entries-" + std::to_string(::getpid()));
    fs::create_directories(root / "home/applications");
    fs::create_directories(root / "system/applications");
    std::ofstream(root / "home/applications/org.example.Mine.desktop")
        << "[Desktop Action new]\nName=New Window\n[Desktop Entry]\nName=Mine\n";
    std::ofstream(root / "system/applications/org.example.Mine.desktop")
        << "[Desktop Entry]\nName=Theirs\n";
    std::ofstream(root / "system/applications/foot.desktop")
        << "[Desktop Entry]\nType=Application\nName=Foot\n";
    ::setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (root / "system").c_str(), 1);
    EXPECT_EQ(desktop_entry_name("org.example.Mine"), "Mine");
    EXPECT_EQ(desktop_entry_name("foot"), "Foot");
    EXPECT_EQ(desktop_entry_name("missing"), std::nullopt);
    EXPECT_EQ(desktop_entry_name("../system/applications/foot"), std::nullopt);
    EXPECT_EQ(desktop_entry_name(""), std::nullopt);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_DATA_DIRS");
    fs::remove_all(root);
}

} // namespace
} // namespace kestrelon
