#include "core/window/window_rules.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

constexpr std::nullopt_t kNull = std::nullopt;

struct Case {
    const char* desc;
    std::optional<std::string> executable; // nullopt: no process could be read
    std::string title;
    WindowContext want;
};

TEST(WindowRules, ForegroundWindowToContext) {
    const Case cases[] = {
        {"vscode file",
         "Code.exe",
         "main.rs - project - Visual Studio Code",
         {"Visual Studio Code", "main.rs - project - Visual Studio Code", "main.rs", "rs",
          "vscode"}},
        {"windows terminal",
         "WindowsTerminal.exe",
         "pwsh",
         {"Terminal", "pwsh", kNull, kNull, "terminal"}},
        {"edge by the derived id",
         "msedge.exe",
         "New tab",
         {"Microsoft Edge", "New tab", kNull, kNull, "microsoft"}},
        {"pycharm", "pycharm64.exe", "", {"pycharm64", "", kNull, kNull, "jetbrains"}},
        {"xcode is not vscode", "Xcode", "", {"Xcode", "", kNull, kNull, "xcode"}},
        {"code insiders",
         "Code - Insiders.exe",
         "",
         {"Code - Insiders", "", kNull, kNull, "vscode"}},
        {"hyphen dropped from the id",
         "WezTerm-gui.exe",
         "",
         {"WezTerm-gui", "", kNull, kNull, "weztermgui"}},
        {"untitled editor",
         "Code.exe",
         "Untitled-1 - Visual Studio Code",
         {"Visual Studio Code", "Untitled-1 - Visual Studio Code", "Untitled-1", kNull, "vscode"}},
        {"welcome page",
         "code",
         "Welcome - project - Visual Studio Code",
         {"Visual Studio Code", "Welcome - project - Visual Studio Code", kNull, kNull, "vscode"}},
        {"last extension",
         "code",
         "archive.tar.gz - Visual Studio Code",
         {"Visual Studio Code", "archive.tar.gz - Visual Studio Code", "archive.tar.gz", "gz",
          "vscode"}},
        {"extension lower-cased, empty after a final dot",
         "Cursor",
         "README.MD - Code - OSS",
         {"Cursor", "README.MD - Code - OSS", "README.MD", "md", "cursor"}},
        {"name ends with a dot",
         "cursor.exe",
         "notes. - VSCode",
         {"Cursor", "notes. - VSCode", "notes.", "", "cursor"}},
        {"cursor without an editor marker",
         "cursor",
         "main.rs - Cursor",
         {"Cursor", "main.rs - Cursor", kNull, kNull, "cursor"}},
        {"marker is case-sensitive",
         "Code.exe",
         "main.rs - visual studio code",
         {"Visual Studio Code", "main.rs - visual studio code", kNull, kNull, "vscode"}},
        {"piece is trimmed",
         "Code.exe",
         "  a.py  - Visual Studio Code",
         {"Visual Studio Code", "  a.py  - Visual Studio Code", "a.py", "py", "vscode"}},
        {"capital suffix stays", "CODE.EXE", "", {"CODE.EXE", "", kNull, kNull, "vscode"}},
        {"suffix removed repeatedly", "tool.exe.exe", "", {"tool", "", kNull, kNull, "tool"}},
        {"empty remainder", ".exe", "", {"", "", kNull, kNull, "unknown"}},
        {"no process", kNull, "Some title", {"Unknown", "Some title", kNull, kNull, "unknown"}},
        {"empty module name", "", "", {"Unknown", "", kNull, kNull, "unknown"}},
        {"gnome terminal",
         "gnome-terminal-server",
         "user@host: ~",
         {"Terminal", "user@host: ~", kNull, kNull, "terminal"}},
        {"konsole", "konsole", "", {"Terminal", "", kNull, kNull, "terminal"}},
        {"xterm", "xterm", "", {"Terminal", "", kNull, kNull, "terminal"}},
        {"kitty", "kitty", "", {"Terminal", "", kNull, kNull, "terminal"}},
        {"iterm by substring", "iTerm2", "", {"iTerm2", "", kNull, kNull, "terminal"}},
        {"debian firefox", "firefox-esr", "", {"Firefox", "", kNull, kNull, "firefox"}},
        {"chrome", "chrome", "", {"Google Chrome", "", kNull, kNull, "chrome"}},
        {"slack", "Slack", "", {"Slack", "", kNull, kNull, "slack"}},
        {"first word of the derived id",
         "Adobe Photoshop 2024.exe",
         "",
         {"Adobe Photoshop 2024", "", kNull, kNull, "adobe"}},
        {"letters of other scripts kept",
         "Блокнот-2",
         "",
         {"Блокнот-2", "", kNull, kNull, "блокнот2"}},
        {"CJK and full-width digits", "微信１", "", {"微信１", "", kNull, kNull, "微信１"}},
        {"non-ASCII lower-cased", "ÉDITEUR Ω", "", {"ÉDITEUR Ω", "", kNull, kNull, "éditeur"}},
        {"symbols only", "---", "", {"---", "", kNull, kNull, "unknown"}},
        {"leading spaces skipped", "  gimp", "", {"  gimp", "", kNull, kNull, "gimp"}},
        {"invalid UTF-8 replaced",
         "app\xff",
         "t\xc3",
         {"app\xEF\xBF\xBD", "t\xEF\xBF\xBD", kNull, kNull, "app"}},
    };
    for (const Case& c : cases) {
        WindowContext got = window_context_of(ForegroundWindow{c.title, c.executable});
        EXPECT_EQ(got.app_name, c.want.app_name) << c.desc;
        EXPECT_EQ(got.window_title, c.want.window_title) << c.desc;
        EXPECT_EQ(got.file_name, c.want.file_name) << c.desc;
        EXPECT_EQ(got.file_extension, c.want.file_extension) << c.desc;
        EXPECT_EQ(got.app_id, c.want.app_id) << c.desc;
    }
}

TEST(WindowRules, NoWindowGivesTheEmptyRecord) {
    EXPECT_EQ(to_json(window_context_of(std::nullopt)).dump(),
              R"({"app_name":"Unknown","window_title":"","file_name":null,)"
              R"("file_extension":null,"app_id":"unknown"})");
}

TEST(WindowRules, RecordMembersInOrder) {
    WindowContext context{"Visual Studio Code", "a.rs - Visual Studio Code", "a.rs", "rs",
                          "vscode"};
    EXPECT_EQ(to_json(context).dump(),
              R"({"app_name":"Visual Studio Code","window_title":"a.rs - Visual Studio Code",)"
              R"("file_name":"a.rs","file_extension":"rs","app_id":"vscode"})");
}

// Terminals take Ctrl+Shift+V (their Ctrl+V belongs to the program inside);
// every other window, and no window at all, Ctrl+V.
TEST(WindowRules, PasteKeys) {
    struct PasteCase {
        const char* desc;
        std::optional<ForegroundWindow> window;
        PasteKeys want;
    };
    const PasteCase cases[] = {
        {"foot", ForegroundWindow{"logtty-a", "foot"}, PasteKeys::CtrlShiftV},
        {"kitty", ForegroundWindow{"~", "kitty"}, PasteKeys::CtrlShiftV},
        {"gnome-terminal", ForegroundWindow{"~", "gnome-terminal-server"}, PasteKeys::CtrlShiftV},
        {"an unlisted terminal by its name", ForegroundWindow{"", "wezterm"}, PasteKeys::CtrlV},
        {"an editor", ForegroundWindow{"a.rs - Visual Studio Code", "code"}, PasteKeys::CtrlV},
        {"a browser", ForegroundWindow{"Docs", "firefox"}, PasteKeys::CtrlV},
        {"no window", std::nullopt, PasteKeys::CtrlV},
    };
    for (const PasteCase& c : cases)
        EXPECT_EQ(paste_keys_of(window_context_of(c.window)), c.want) << c.desc;
}

} // namespace
} // namespace kestrelon
