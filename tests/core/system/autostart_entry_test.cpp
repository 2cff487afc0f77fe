#include "core/system/autostart_entry.h"

#include "tests/core/adapters/fake_adapter_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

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

// What a launcher makes of an Exec value that should be one quoted
// argument, read as the Desktop Entry rules say: the string escapes first
// ("\\\\" is one backslash), then the quoting ('"', '`', '$' and '\\'
// escaped inside), then "%%" is a literal '%' and any other '%' a field
// code. Nullopt when the value is not exactly that.
std::optional<std::string> launched_argument(std::string_view value) {
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            unescaped += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            unescaped += ' ';
            break;
        case 'n':
            unescaped += '\n';
            break;
        case 't':
            unescaped += '\t';
            break;
        case 'r':
            unescaped += '\r';
            break;
        case '\\':
            unescaped += '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    if (unescaped.size() < 2 || unescaped.front() != '"' || unescaped.back() != '"')
        return std::nullopt;
    std::string argument;
    for (std::size_t i = 1; i + 1 < unescaped.size(); ++i) {
        char c = unescaped[i];
        if (c == '"')
            return std::nullopt; // an unescaped quote ends the argument early
        if (c == '\\') {
            c = unescaped[++i];
            if (std::string_view("\"`$\\").find(c) == std::string_view::npos)
                return std::nullopt;
        } else if (c == '%') {
            if (unescaped[++i] != '%')
                return std::nullopt; // a field code the launcher would expand
        }
        argument += c;
    }
    return argument;
}

std::string exec_value(const std::string& text) {
    const auto start = text.find("\nExec=");
    if (start == std::string::npos)
        return "";
    const auto value = start + 6;
    return text.substr(value, text.find('\n', value) - value);
}

TEST(AutostartEntry, TheLauncherRunsExactlyThePathWhateverItHolds) {
    const char* paths[] = {
        "/usr/bin/kestrelon",       "/home/u/My Apps/kestrelon",
        "/opt/100%/kestrelon",      "/opt/%f %u %%/kestrelon",
        "/a$b/\"k\"/`x`",           R"(/a\b\\c)",
        "/a;b&c|d<e>f~g#h*i?j(k)'", "/home/jürgen/ケストレル",
        "/a=b/[Desktop Entry]",
    };
    const auto validator = std::filesystem::path("/usr/bin/desktop-file-validate");
    const auto scratch = std::filesystem::temp_directory_path() /
                         ("autostart-entry-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    for (const char* path : paths) {
        const Result<std::string> text = autostart_entry_text(path);
        ASSERT_TRUE(text.has_value()) << path << ": " << text.error();
        EXPECT_EQ(launched_argument(exec_value(*text)), path) << *text;
        if (!std::filesystem::exists(validator))
            continue;
        const auto file = scratch / "dev.kestrelon.app.desktop";
        std::ofstream(file) << *text;
        const std::string command = validator.string() + " " + file.string() + " >&2";
        EXPECT_EQ(std::system(command.c_str()), 0) << *text;
    }
    std::filesystem::remove_all(scratch);
    if (!std::filesystem::exists(validator))
        GTEST_SKIP() << "desktop-file-validate is not installed; the entries were not validated";
}

TEST(AutostartEntry, APathThatCannotBeWrittenThereIsRefused) {
    struct Case {
        const char* desc;
        const char* executable;
        const char* error;
    };
    const char* const kControl = "The autostart entry cannot name this executable: its path "
                                 "contains a line break or another control character";
    const Case cases[] = {
        {"line break", "/opt/k\nExec=/bin/evil", kControl},
        {"carriage return", "/opt/k\r", kControl},
        {"tab", "/opt/\tk", kControl},
        {"delete", "/opt/\x7Fk", kControl},
        {"not utf-8", "/opt/\xFFk",
         "The autostart entry cannot name this executable: its path is not valid UTF-8 "
         "(invalid utf-8 sequence of 1 bytes from index 5)"},
    };
    for (const Case& c : cases) {
        MemoryConfigFiles files;
        AutostartEntry entry(files, "/home/u/.config", c.executable);
        const Status written = entry.enable();
        ASSERT_FALSE(written.has_value()) << c.desc;
        EXPECT_EQ(written.error(), c.error) << c.desc;
        EXPECT_FALSE(entry.enabled()) << c.desc << ": nothing is written";
    }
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
        {"percent", "/opt/100%/k", R"(Exec="/opt/100%%/k")"},
    };
    for (const Case& c : cases) {
        Result<std::string> text = autostart_entry_text(c.executable);
        ASSERT_TRUE(text.has_value()) << c.desc;
        EXPECT_NE(text->find(std::string("\n") + c.exec_line + "\n"), std::string::npos)
            << c.desc << ":\n"
            << *text;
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
