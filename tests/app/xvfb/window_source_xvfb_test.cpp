#include "app/backend/backend.h"
#include "platform/x11/x11_window_source.h"

#include "tests/app/backend/temporary_environment.h"
#include "tests/support/eventually.h"
#include "tests/support/recording_log_sink.h"

#include <gtest/gtest.h>

// Xlib last: its macros (None, Status) clash with names above.
#include "tests/support/x11_test_display.h"

#include <atomic>
#include <functional>
#include <unistd.h>

namespace kestrelon {
namespace {

// The file name of this test program, which owns the test windows.
std::string own_executable_name() {
    return std::filesystem::read_symlink("/proc/self/exe").filename().string();
}

class WindowSourceXvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display) {
            if (std::getenv("DISPLAY"))
                FAIL() << "cannot open the display " << std::getenv("DISPLAY");
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        }
        display.set_active_window(std::nullopt);
    }
    void TearDown() override {
        if (display)
            display.set_active_window(std::nullopt);
    }

    testing::TestDisplay display;
    X11WindowSource source;
};

TEST_F(WindowSourceXvfbTest, FocusedWindowTitleAndOwner) {
    struct Case {
        const char* desc;
        std::optional<std::string> net_wm_name; // UTF-8
        std::optional<std::string> wm_name;     // Latin-1 STRING
        bool with_pid;
        std::string want_title;
        bool want_owner;
    };
    const std::string long_title(600, 'x');
    const Case cases[] = {
        {"UTF-8 title wins", "main.rs — Ω", "legacy", true, "main.rs — Ω", true},
        {"Latin-1 fallback", std::nullopt, "caf\xe9", true, "café", true},
        {"invalid UTF-8 replaced", "ab\xff", std::nullopt, true, "ab\xEF\xBF\xBD", true},
        {"cut to 511 units", long_title, std::nullopt, true, std::string(511, 'x'), true},
        {"no title", std::nullopt, std::nullopt, true, "", true},
        {"no process id", "untitled", std::nullopt, false, "untitled", false},
    };
    for (const Case& c : cases) {
        const Window window = display.create_window();
        if (c.net_wm_name)
            display.set_bytes(window, "_NET_WM_NAME", "UTF8_STRING", *c.net_wm_name);
        if (c.wm_name)
            display.set_bytes(window, "WM_NAME", "STRING", *c.wm_name);
        if (c.with_pid)
            display.set_cardinal(window, "_NET_WM_PID", XA_CARDINAL, ::getpid());
        display.focus(window);

        std::optional<ForegroundWindow> found = source.foreground_window();
        ASSERT_TRUE(found) << c.desc;
        EXPECT_EQ(found->title, c.want_title) << c.desc;
        EXPECT_EQ(found->executable_name,
                  c.want_owner ? std::optional(own_executable_name()) : std::nullopt)
            << c.desc;
        XDestroyWindow(display.get(), window);
    }
}

TEST_F(WindowSourceXvfbTest, FocusInsideAWindowMeansItsTopLevel) {
    const Window top = display.create_window();
    display.set_bytes(top, "_NET_WM_NAME", "UTF8_STRING", "outer");
    const Window inner = display.create_window(top);
    display.focus(inner);
    std::optional<ForegroundWindow> found = source.foreground_window();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, "outer");
    XDestroyWindow(display.get(), top);
}

TEST_F(WindowSourceXvfbTest, WindowManagersActiveWindowWins) {
    const Window focused = display.create_window();
    display.set_bytes(focused, "_NET_WM_NAME", "UTF8_STRING", "focused");
    const Window active = display.create_window();
    display.set_bytes(active, "_NET_WM_NAME", "UTF8_STRING", "active");
    display.focus(focused);
    display.set_active_window(active);
    std::optional<ForegroundWindow> found = source.foreground_window();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, "active");

    // A window that vanished is no foreground window, and no crash.
    XDestroyWindow(display.get(), active);
    XSync(display.get(), False);
    found = source.foreground_window();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, "");
    XDestroyWindow(display.get(), focused);
}

TEST_F(WindowSourceXvfbTest, FocusWatchIsToldOfEachFocusChangeAndNothingElse) {
    std::atomic<int> told = 0;
    auto watch = source.watch_focus([&] { ++told; });
    ASSERT_TRUE(watch);
    const Window first = display.create_window();
    const Window second = display.create_window();
    const Window bystander = display.create_window();
    display.focus(first);
    ASSERT_TRUE(test_support::eventually([&] { return told > 0; }));

    struct Step {
        const char* desc;
        std::function<void()> act;
        bool tells;
    };
    const Step steps[] = {
        {"the input focus moves (no window manager)", [&] { display.focus(second); }, true},
        {"a window manager names another active window", [&] { display.set_active_window(first); },
         true},
        {"the active window's title changes",
         [&] { display.set_bytes(first, "_NET_WM_NAME", "UTF8_STRING", "claude"); }, true},
        {"the window manager withdraws the active window",
         [&] { display.set_active_window(std::nullopt); }, true},
        {"another window's title changes",
         [&] { display.set_bytes(bystander, "_NET_WM_NAME", "UTF8_STRING", "x"); }, false},
        {"another root property changes",
         [&] { display.set_bytes(display.root(), "KESTRELON_TEST", "STRING", "x"); }, false},
        {"the focused window goes away",
         [&] {
             XDestroyWindow(display.get(), second);
             XSync(display.get(), False);
         },
         true},
    };
    for (const Step& step : steps) {
        const int before = told;
        step.act();
        if (step.tells) {
            EXPECT_TRUE(test_support::eventually([&] { return told > before; })) << step.desc;
        } else {
            // A change the watch must ignore, then, apart from it, one it
            // must tell: the count grows by that one only.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            display.set_active_window(bystander);
            ASSERT_TRUE(test_support::eventually([&] { return told > before; })) << step.desc;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_EQ(told, before + 1) << step.desc;
            display.set_active_window(std::nullopt);
            ASSERT_TRUE(test_support::eventually([&] { return told > before + 1; }));
        }
    }

    // Once destroyed, the watch tells nothing more.
    watch.reset();
    const int after = told;
    display.focus(first);
    display.set_active_window(first);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(told, after);
    XDestroyWindow(display.get(), first);
    XDestroyWindow(display.get(), bystander);
}

TEST_F(WindowSourceXvfbTest, ForegroundWindowNamesItsOwnersProcessId) {
    const Window window = display.create_window();
    display.set_cardinal(window, "_NET_WM_PID", XA_CARDINAL, ::getpid());
    display.focus(window);
    std::optional<ForegroundWindow> found = source.foreground_window();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pid, static_cast<unsigned long>(::getpid()));
    XDestroyWindow(display.get(), window);
}

TEST_F(WindowSourceXvfbTest, GetWindowContextDescribesTheWindowInFront) {
    testing::TemporaryEnvironment environment;
    test_support::RecordingLogSink log;
    auto backend = Backend::create(log);
    ASSERT_TRUE(backend) << backend.error();

    const Window window = display.create_window();
    display.set_bytes(window, "_NET_WM_NAME", "UTF8_STRING", "notes.md - Visual Studio Code");
    display.set_cardinal(window, "_NET_WM_PID", XA_CARDINAL, ::getpid());
    display.focus(window);
    CommandOutcome outcome = (*backend)->dispatch("get_window_context", Json::object());
    ASSERT_EQ(outcome.kind, CommandOutcome::Kind::Ok);
    // This program's name is no editor's: no file is read from the title.
    EXPECT_EQ(outcome.value, (Json{{"app_name", own_executable_name()},
                                   {"window_title", "notes.md - Visual Studio Code"},
                                   {"file_name", nullptr},
                                   {"file_extension", nullptr},
                                   {"app_id", "backendxvfbtests"}}));
    XDestroyWindow(display.get(), window);
}

} // namespace
} // namespace kestrelon
