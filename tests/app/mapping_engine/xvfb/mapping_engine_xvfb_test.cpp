// The whole path of a press: SDL's virtual controller -> the controller
// library -> the engine thread -> the XTest sink -> a focused X window.

#include "app/backend/mapping_engine.h"
#include "platform/sdl/sdl_virtual_controller.h"
#include "tests/support/eventually.h"
#include "tests/support/recording_log_sink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// After gtest: Xlib defines macros (None, Status) that collide with it.
#include "tests/support/x11_test_window.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace kestrelon {
namespace {

using test_support::eventually;

using namespace std::chrono_literals;
using test_support::RecordingLogSink;
using test_support::X11TestWindow;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::SizeIs;

class MappingEngineXvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = X11TestWindow::open();
        ASSERT_NE(window, nullptr) << "no X display: run under xvfb-run";
        auto attached = SdlVirtualController::attach("Virtual Pad");
        ASSERT_TRUE(attached.has_value()) << attached.error();
        pad = std::move(*attached);
        auto started = start_mapping_engine(shared, log);
        ASSERT_TRUE(started.has_value()) << started.error();
        engine = std::move(*started);
        ASSERT_TRUE(engine->running());
        ASSERT_TRUE(eventually([&] { return shared->read_controller_state().connected; }));
    }

    void TearDown() override {
        engine.reset();
        pad.reset();
    }

    // Presses a button and keeps it down until the window has received
    // `lines` events (or for `hold`, when given), then lets it go.
    void press(SDL_GameControllerButton button, std::size_t lines,
               std::chrono::milliseconds hold = 0ms) {
        pad->set_button(button, true);
        if (hold > 0ms)
            std::this_thread::sleep_for(hold);
        else
            EXPECT_TRUE(window->wait_for_lines(lines, 3s));
        pad->set_button(button, false);
    }

    void hold_layer_shift() {
        pad->set_axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
        ASSERT_TRUE(eventually([&] { return shared->read_controller_state().layer_active; }));
    }

    void release_layer_shift() {
        pad->set_axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
        ASSERT_TRUE(eventually([&] { return !shared->read_controller_state().layer_active; }));
    }

    std::unique_ptr<X11TestWindow> window;
    std::unique_ptr<SdlVirtualController> pad;
    std::shared_ptr<EngineShared> shared = std::make_shared<EngineShared>();
    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
    std::unique_ptr<MappingEngine> engine;
};

TEST_F(MappingEngineXvfbTest, StartupLogsTheLibraryAndTheControllersFound) {
    EXPECT_THAT(log->lines(), ElementsAre("info: 🎮 Controller library initialised successfully",
                                          "info: 🎮 Found gamepad at startup: GamepadId(" +
                                              std::to_string(pad->instance_id()) +
                                              ") - Virtual Pad (connected: true)"));
    ControllerState state = shared->read_controller_state();
    EXPECT_EQ(state.name, "Virtual Pad");
    EXPECT_EQ(state.battery, std::nullopt);
    EXPECT_THAT(state.buttons, SizeIs(14));
}

TEST_F(MappingEngineXvfbTest, SouthSubmitsWithReturn) {
    press(SDL_CONTROLLER_BUTTON_A, 2);
    EXPECT_THAT(window->collect(), ElementsAre("KeyPress Return []", "KeyRelease Return []"));
    ControllerState state = shared->read_controller_state();
    EXPECT_EQ(state.last_action, "submit");
    EXPECT_TRUE(state.last_action_available);
}

TEST_F(MappingEngineXvfbTest, HoldingWestInterruptsWithControlC) {
    press(SDL_CONTROLLER_BUTTON_X, 0, 400ms);
    EXPECT_THAT(window->collect(),
                ElementsAre("KeyPress Control_L []", "KeyPress c [Control]",
                            "KeyRelease c [Control]", "KeyRelease Control_L [Control]"));
    EXPECT_EQ(shared->read_controller_state().last_action, "interrupt");
}

TEST_F(MappingEngineXvfbTest, CommandLayerNewlineUsesTheInstalledAdapterChord) {
    shared->set_adapter_mode(Profile::Claude, AdapterMode::Optimized);
    hold_layer_shift();
    press(SDL_CONTROLLER_BUTTON_A, 6);
    release_layer_shift();
    EXPECT_THAT(window->collect(),
                ElementsAre("KeyPress Alt_L []", "KeyPress Shift_L [Mod1]",
                            "KeyPress n [Shift+Mod1]", "KeyRelease n [Shift+Mod1]",
                            "KeyRelease Shift_L [Shift+Mod1]", "KeyRelease Alt_L [Mod1]"));
    ControllerState state = shared->read_controller_state();
    ASSERT_THAT(state.action_events, SizeIs(1));
    EXPECT_EQ(state.action_events[0].action, SemanticAction::Newline);
    EXPECT_EQ(state.action_events[0].adapter_mode, AdapterMode::Optimized);
    EXPECT_EQ(state.action_events[0].layer, Layer::Command);
}

// Takes a keysym out of the server's keymap for its lifetime, as a layout
// without the character would.
class KeymapWithout {
public:
    explicit KeymapWithout(KeySym keysym) : display_(XOpenDisplay(nullptr)) {
        int min_keycode = 0;
        int max_keycode = 0;
        XDisplayKeycodes(display_, &min_keycode, &max_keycode);
        const int count = max_keycode - min_keycode + 1;
        KeySym* map =
            XGetKeyboardMapping(display_, static_cast<KeyCode>(min_keycode), count, &per_keycode_);
        for (int keycode = 0; keycode < count; ++keycode) {
            KeySym* syms = map + static_cast<std::ptrdiff_t>(keycode) * per_keycode_;
            if (std::find(syms, syms + per_keycode_, keysym) == syms + per_keycode_)
                continue;
            saved_.push_back(
                {min_keycode + keycode, std::vector<KeySym>(syms, syms + per_keycode_)});
            std::vector<KeySym> empty(static_cast<std::size_t>(per_keycode_), NoSymbol);
            XChangeKeyboardMapping(display_, min_keycode + keycode, per_keycode_, empty.data(), 1);
        }
        XFree(map);
        XSync(display_, False);
    }
    ~KeymapWithout() {
        for (auto& [keycode, syms] : saved_)
            XChangeKeyboardMapping(display_, keycode, per_keycode_, syms.data(), 1);
        XCloseDisplay(display_);
    }
    KeymapWithout(const KeymapWithout&) = delete;
    KeymapWithout& operator=(const KeymapWithout&) = delete;

private:
    Display* display_;
    int per_keycode_ = 0;
    std::vector<std::pair<int, std::vector<KeySym>>> saved_;
};

TEST_F(MappingEngineXvfbTest, FunctionKeysMissingFromTheKeymapStillArrive) {
    // Gemini's own details key is F12; here the keymap has no F12.
    KeymapWithout no_f12(XK_F12);
    ASSERT_EQ(window->server_keycode_of(XK_F12), 0);
    shared->set_active_profile(Profile::Gemini);
    hold_layer_shift();
    press(SDL_CONTROLLER_BUTTON_RIGHTSTICK, 2);
    release_layer_shift();
    EXPECT_THAT(window->collect(), ElementsAre("KeyPress F12 []", "KeyRelease F12 []"));
    int spare_while_running = window->spare_keycode_count();
    engine.reset();
    EXPECT_EQ(window->spare_keycode_count(), spare_while_running + 1);
    EXPECT_EQ(window->server_keycode_of(XK_F12), 0);
}

TEST_F(MappingEngineXvfbTest, AHeldDpadRepeatsAndRecordsOnlyThePress) {
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, 700ms);
    auto lines = window->collect();
    // The first move at once, then repeats from 400 ms on, every 70 ms.
    ASSERT_GE(lines.size(), 4u);
    ASSERT_EQ(lines.size() % 2, 0u);
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        EXPECT_EQ(lines[i], "KeyPress Down []");
        EXPECT_EQ(lines[i + 1], "KeyRelease Down []");
    }
    ControllerState state = shared->read_controller_state();
    ASSERT_THAT(state.action_events, SizeIs(1));
    EXPECT_EQ(state.action_events[0].action, SemanticAction::CursorDown);
}

TEST_F(MappingEngineXvfbTest, TheRightStickScrollsTheWindowUnderThePointer) {
    pad->set_axis(SDL_CONTROLLER_AXIS_RIGHTY, -32768); // fully up
    EXPECT_TRUE(window->wait_for_lines(4, 3s));
    pad->set_axis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
    auto lines = window->collect();
    ASSERT_GE(lines.size(), 4u);
    ASSERT_EQ(lines.size() % 2, 0u);
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        EXPECT_EQ(lines[i], "ButtonPress 4 []");
        EXPECT_EQ(lines[i + 1], "ButtonRelease 4 []");
    }
    // Scrolling records no action.
    EXPECT_EQ(shared->read_controller_state().action_sequence, 0u);
}

TEST_F(MappingEngineXvfbTest, UnpluggingFallsBackToNoControllerAndReplugIsPickedUp) {
    pad->detach();
    ASSERT_TRUE(eventually([&] { return !shared->read_controller_state().connected; }));
    EXPECT_EQ(shared->read_controller_state().name, "No controller");
    auto replugged = SdlVirtualController::attach("Second Pad");
    ASSERT_TRUE(replugged.has_value()) << replugged.error();
    ASSERT_TRUE(eventually([&] { return shared->read_controller_state().connected; }));
    EXPECT_EQ(shared->read_controller_state().name, "Second Pad");
    (*replugged)->set_button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_THAT(window->collect(), ElementsAre("KeyPress Return []", "KeyRelease Return []"));
    auto lines = log->lines();
    EXPECT_EQ(lines[lines.size() - 2], "info: 🎮 Controller disconnected: GamepadId(" +
                                           std::to_string(pad->instance_id()) + ")");
    EXPECT_EQ(lines.back(), "info: 🎮 Controller connected: GamepadId(" +
                                std::to_string((*replugged)->instance_id()) + ")");
    engine.reset();
}

TEST(MappingEngineStartup, WithoutADisplayActionsAreRecordedUnavailable) {
    const char* display = std::getenv("DISPLAY");
    std::string saved = display != nullptr ? display : "";
    ::unsetenv("DISPLAY");
    auto pad = SdlVirtualController::attach("Virtual Pad");
    ASSERT_TRUE(pad.has_value()) << pad.error();
    auto shared = std::make_shared<EngineShared>();
    auto engine = start_mapping_engine(shared, std::make_shared<RecordingLogSink>());
    ASSERT_TRUE(engine.has_value()) << engine.error();
    ASSERT_TRUE(eventually([&] { return shared->read_controller_state().connected; }));
    (*pad)->set_button(SDL_CONTROLLER_BUTTON_A, true);
    ASSERT_TRUE(eventually([&] { return shared->read_controller_state().action_sequence > 0; }));
    engine->reset();
    if (!saved.empty())
        ::setenv("DISPLAY", saved.c_str(), 1);
    ControllerState state = shared->read_controller_state();
    EXPECT_EQ(state.last_action, "submit");
    EXPECT_FALSE(state.last_action_available);
    EXPECT_EQ(state.last_action_unavailable_reason,
              "Keyboard input is unavailable. Retrying shortly.");
}

TEST(MappingEngineStartup, WithoutAControllerLibraryTheAppRunsWithNoController) {
    auto shared = std::make_shared<EngineShared>();
    auto log = std::make_shared<RecordingLogSink>();
    MappingEngineOptions options;
    options.controller_library = []() -> Result<std::unique_ptr<ControllerLibrary>> {
        return fail("No such device");
    };
    auto engine = start_mapping_engine(shared, log, options);
    ASSERT_TRUE(engine.has_value());
    EXPECT_FALSE((*engine)->running());
    EXPECT_THAT(log->lines(), ElementsAre("error: 🎮 Failed to initialise the controller "
                                          "library, mapping engine disabled: No such device"));
    EXPECT_EQ(shared->read_controller_state(), ControllerState{});
}

} // namespace
} // namespace kestrelon
