// The focused-tool follower's use of its window source's focus watch, over
// a scripted source: where the desktop tells of focus changes the follower
// asks for the foreground window only when told; where it does not, it asks
// once a second.

#include "app/backend/focused_tool_follower.h"

#include "platform/posix/posix_settings_file_io.h"
#include "platform/posix/thread_debounce_timer.h"
#include "tests/support/eventually.h"
#include "tests/support/recording_log_sink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace kestrelon {
namespace {

using test_support::eventually;
using test_support::RecordingLogSink;

// An editor in front for good (no terminal: nothing to look at again).
class ScriptedWindows final : public WindowContextSource {
public:
    explicit ScriptedWindows(bool tells_of_focus) : tells_of_focus_(tells_of_focus) {}

    std::optional<ForegroundWindow> foreground_window() override {
        ++asked;
        return ForegroundWindow{.title = "notes.txt",
                                .executable_name = "gedit",
                                .pid = 4242,
                                .window_id = std::uint64_t{7}};
    }

    std::unique_ptr<FocusWatch> watch_focus(FocusChangeHandler on_change) override {
        if (!tells_of_focus_)
            return nullptr;
        tell = std::move(on_change);
        return std::make_unique<FocusWatch>();
    }

    std::atomic<int> asked = 0;
    FocusChangeHandler tell; // what the desktop calls at a focus change

private:
    bool tells_of_focus_;
};

class FocusedToolFollowerTest : public ::testing::Test {
protected:
    RecordingLogSink log_; // before the store that logs to it
    // A settings file that does not exist: following is on.
    std::shared_ptr<SettingsStore> settings_ = std::make_shared<SettingsStore>(
        std::filesystem::temp_directory_path() / "kestrelon-follower-test-no-settings.json",
        std::make_shared<PosixSettingsFileIo>(), std::make_unique<ThreadDebounceTimer>(), log_);
    std::shared_ptr<EngineShared> engine_ = std::make_shared<EngineShared>();
};

TEST_F(FocusedToolFollowerTest, WithFocusEventsAsksForTheWindowOnlyWhenTold) {
    auto windows = std::make_shared<ScriptedWindows>(true);
    auto follower = FocusedToolFollower::start(engine_, windows, settings_);
    EXPECT_TRUE(follower->told_of_focus_changes());
    ASSERT_TRUE(eventually([&] { return windows->asked == 1; })) << "the first look, at start";
    // Longer than the once-a-second look of a desktop without focus events.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(windows->asked, 1);
    windows->tell();
    EXPECT_TRUE(eventually([&] { return windows->asked == 2; }));
}

TEST_F(FocusedToolFollowerTest, WithoutFocusEventsAsksForTheWindowOnceASecond) {
    auto windows = std::make_shared<ScriptedWindows>(false);
    auto follower = FocusedToolFollower::start(engine_, windows, settings_);
    EXPECT_FALSE(follower->told_of_focus_changes());
    EXPECT_TRUE(eventually([&] { return windows->asked >= 2; }, std::chrono::seconds(3)));
}

} // namespace
} // namespace kestrelon
