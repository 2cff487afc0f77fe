#include "core/system/autostart_entry.h"

#include "tests/core/adapters/fake_adapter_services.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

using testing::MemoryConfigFiles;

constexpr const char* kEntry = "/home/u/.config/autostart/dev.kestrelon.app.desktop";

TEST(AutostartEntry, EnableWritesTheEntryAndDisableRemovesIt) {
    MemoryConfigFiles files;
    AutostartEntry entry(files, "/home/u/.config", "/opt/kestrelon/kestrelon");
    EXPECT_EQ(entry.path(), kEntry);
    EXPECT_FALSE(entry.enabled());

    ASSERT_TRUE(entry.enable());
    EXPECT_TRUE(entry.enabled());
    const std::string& text = files.files.at(kEntry);
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\n")) << text;
    EXPECT_NE(text.find("\nExec=\"/opt/kestrelon/kestrelon\"\n"), std::string::npos) << text;

    ASSERT_TRUE(entry.disable());
    EXPECT_FALSE(entry.enabled());
    EXPECT_TRUE(entry.disable()) << "removing an absent entry succeeds";
}

TEST(AutostartEntry, QuotesTheExecutableForTheExecKey) {
    struct Case {
        const char* desc;
        const char* executable;
        const char* exec_line;
    };
    const Case cases[] = {
        {"plain path", "/usr/bin/kestrelon", "Exec=\"/usr/bin/kestrelon\""},
        {"space", "/home/u/My Apps/kestrelon", "Exec=\"/home/u/My Apps/kestrelon\""},
        {"dollar and quote", "/a$b/\"k\"", R"(Exec="/a\\$b/\\"k\\"")"},
        {"backslash", R"(/a\b)", R"(Exec="/a\\\\b")"},
    };
    for (const Case& c : cases) {
        std::string text = autostart_entry_text(c.executable);
        EXPECT_NE(text.find(std::string("\n") + c.exec_line + "\n"), std::string::npos)
            << c.desc << ":\n"
            << text;
    }
}

TEST(AutostartEntry, FailuresCarryTheirReason) {
    MemoryConfigFiles files;
    AutostartEntry entry(files, "/home/u/.config", "/usr/bin/kestrelon");
    files.write_failures[kEntry] = "Permission denied";
    auto written = entry.enable();
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "Could not write the autostart entry: Permission denied");

    files.files[kEntry] = "x";
    files.remove_failures[kEntry] = "Read-only file system";
    auto removed = entry.disable();
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error(), std::string("Could not remove the autostart entry ") + kEntry +
                                   ": Read-only file system");
}

} // namespace
} // namespace kestrelon
