#include "app/backend/backend.h"
#include "core/text/utf8.h"

#include "tests/app/backend/temporary_environment.h"
#include "tests/support/recording_log_sink.h"

#include <gtest/gtest.h>

// Xlib last: its macros (None, Status) clash with names above.
#include "tests/support/x11_test_display.h"

#include <X11/keysym.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <thread>
#include <vector>

namespace kestrelon {
namespace {

struct KeyEvent {
    bool press;
    KeySym keysym; // the keycode's first keysym when the event arrived
    unsigned state;

    bool operator==(const KeyEvent& other) const {
        return press == other.press && keysym == other.keysym;
    }
};

std::ostream& operator<<(std::ostream& out, const KeyEvent& event) {
    const char* name = XKeysymToString(event.keysym);
    return out << (event.press ? "+" : "-") << (name ? name : "?") << "(0x" << std::hex
               << event.keysym << std::dec << ")";
}

// A focused window whose key events a thread of its own collects as they
// arrive. The keysym is asked of the server at once, because a character
// typed through a borrowed keycode keeps its keysym only for a moment.
class KeyReceiver {
public:
    KeyReceiver() {
        if (!display_)
            return;
        window_ = display_.create_window(None, KeyPressMask | KeyReleaseMask);
        display_.focus(window_);
        thread_ = std::thread([this] { run(); });
    }
    ~KeyReceiver() {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    explicit operator bool() const { return static_cast<bool>(display_); }

    // The events received once `count` have arrived (or after ten seconds).
    std::vector<KeyEvent> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return events_.size() >= count; });
        return events_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }
    // Reads the next event this long after it could, like a client busy
    // redrawing on a loaded machine.
    void read_late(std::chrono::milliseconds lag) { lag_ = lag; }

private:
    void run() {
        Display* display = display_.get();
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        while (!stopping_) {
            if (XPending(display) == 0) {
                ::poll(&descriptor, 1, 20);
                continue;
            }
            std::this_thread::sleep_for(lag_.exchange(std::chrono::milliseconds(0)));
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != KeyPress && event.type != KeyRelease)
                continue;
            int per_keycode = 0;
            KeySym* keysyms = XGetKeyboardMapping(display, static_cast<KeyCode>(event.xkey.keycode),
                                                  1, &per_keycode);
            const KeySym keysym = keysyms && per_keycode > 0 ? keysyms[0] : NoSymbol;
            if (keysyms)
                XFree(keysyms);
            std::lock_guard lock(mutex_);
            events_.push_back({event.type == KeyPress, keysym, event.xkey.state});
            arrived_.notify_all();
        }
    }

    testing::TestDisplay display_;
    Window window_ = None;
    std::thread thread_;
    std::atomic<bool> stopping_ = false;
    std::atomic<std::chrono::milliseconds> lag_{std::chrono::milliseconds(0)};
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<KeyEvent> events_;
};

class DirectInputXvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!receiver) {
            if (std::getenv("DISPLAY"))
                FAIL() << "cannot open the display " << std::getenv("DISPLAY");
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        }
        // Only the typing lines are logged: the dictation check would add its
        // own line at a moment of its choosing.
        BackendOptions options;
        options.check_dictation_at_start = false;
        auto created = Backend::create(log, std::move(options));
        ASSERT_TRUE(created) << created.error();
        backend = std::move(*created);
    }

    testing::TemporaryEnvironment environment;
    test_support::RecordingLogSink log;
    KeyReceiver receiver;
    std::unique_ptr<Backend> backend;
};

TEST_F(DirectInputXvfbTest, KeyWithModifiersReachesTheWindow) {
    CommandOutcome outcome =
        backend->dispatch("synthesize_key", Json{{"key", "A"}, {"modifiers", {"ctrl", "Shift"}}});
    ASSERT_EQ(outcome.kind, CommandOutcome::Kind::Ok) << outcome.value;
    const std::vector<KeyEvent> want{
        {true, XK_Control_L, 0}, {true, XK_Shift_L, 0},  {true, XK_a, 0},
        {false, XK_a, 0},        {false, XK_Shift_L, 0}, {false, XK_Control_L, 0},
    };
    const std::vector<KeyEvent> got = receiver.wait_for(want.size());
    ASSERT_EQ(got, want);
    EXPECT_EQ(got[2].state & (ControlMask | ShiftMask), unsigned(ControlMask | ShiftMask))
        << "the key arrives with both modifiers down";
}

TEST_F(DirectInputXvfbTest, TypedTextWithALineBreakAndNonAsciiCharacters) {
    CommandOutcome outcome = backend->dispatch("type_text", Json{{"text", "é\nxж"}});
    ASSERT_EQ(outcome.kind, CommandOutcome::Kind::Ok) << outcome.value;
    const KeySym zhe = 0x01000000 | 0x0436;
    const std::vector<KeyEvent> want{
        {true, XK_eacute, 0}, {false, XK_eacute, 0}, {true, XK_Return, 0}, {false, XK_Return, 0},
        {true, XK_x, 0},      {false, XK_x, 0},      {true, zhe, 0},       {false, zhe, 0},
    };
    EXPECT_EQ(receiver.wait_for(want.size()), want);
    EXPECT_EQ(log.info_lines,
              (std::vector<std::string>{"📝 Typing text: é\nxж...", "📝 Text typed successfully"}));
}

TEST_F(DirectInputXvfbTest, ALateReaderSeesEveryCharacterOfAnUtterance) {
    // Twenty characters the keymap lacks, each on a borrowed keycode; the
    // window starts reading 60 ms late, and looks each keysym up only then.
    const std::u32string text = U"абвгдежзийклмнопрсту";
    receiver.read_late(std::chrono::milliseconds(60));
    std::string utf8;
    std::vector<KeyEvent> want;
    for (char32_t character : text) {
        append_utf8(utf8, character);
        want.push_back({true, 0x01000000 | character, 0});
        want.push_back({false, 0x01000000 | character, 0});
    }
    CommandOutcome outcome = backend->dispatch("type_text", Json{{"text", utf8}});
    ASSERT_EQ(outcome.kind, CommandOutcome::Kind::Ok) << outcome.value;
    EXPECT_EQ(receiver.wait_for(want.size()), want);
}

} // namespace
} // namespace kestrelon
