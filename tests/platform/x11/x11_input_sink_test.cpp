#include "platform/x11/x11_input_sink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// After gtest: Xlib defines macros (None, Status) that collide with it.
#include "tests/platform/x11/x11_test_window.h"
#include "tests/support/result_matchers.h"
#include <X11/keysym.h>

#include <cstdlib>

namespace kestrelon {
namespace {

using testing::ErrorIs;

using test_support::X11TestWindow;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

KeyboardInput virtual_key(std::uint16_t code, bool up = false) {
    return {.virtual_key = code, .flags = up ? key_flags::kKeyUp : 0u};
}

KeyboardInput unicode(std::uint16_t unit, bool up = false) {
    return {.unicode_unit = unit, .flags = key_flags::kUnicode | (up ? key_flags::kKeyUp : 0u)};
}

MouseInput mouse(std::uint32_t flags, std::int32_t data = 0, std::int32_t dx = 0,
                 std::int32_t dy = 0) {
    return {.dx = dx, .dy = dy, .mouse_data = data, .flags = flags};
}

class X11InputSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = X11TestWindow::open();
        ASSERT_NE(window, nullptr) << "no X display: run under xvfb-run";
        spare_keycodes_before = window->spare_keycode_count();
        auto opened = X11InputSink::open();
        ASSERT_TRUE(opened.has_value()) << opened.error();
        sink = std::move(*opened);
    }

    void send(std::vector<InputEvent> events) {
        Status sent = sink->send(events);
        ASSERT_TRUE(sent.has_value()) << sent.error();
    }

    std::unique_ptr<X11TestWindow> window;
    std::unique_ptr<X11InputSink> sink;
    int spare_keycodes_before = 0;
};

TEST_F(X11InputSinkTest, NamedKeysArriveAsTheirKeysymsWithModifierState) {
    send({virtual_key(vk::kControl), virtual_key('C'), virtual_key('C', true),
          virtual_key(vk::kControl, true)});
    send({virtual_key(vk::kMenu), virtual_key(vk::kShift), virtual_key(vk::kReturn),
          virtual_key(vk::kReturn, true), virtual_key(vk::kShift, true),
          virtual_key(vk::kMenu, true)});
    EXPECT_THAT(window->collect(),
                ElementsAre("KeyPress Control_L []", "KeyPress c [Control]",
                            "KeyRelease c [Control]", "KeyRelease Control_L [Control]",
                            "KeyPress Alt_L []", "KeyPress Shift_L [Mod1]",
                            "KeyPress Return [Shift+Mod1]", "KeyRelease Return [Shift+Mod1]",
                            "KeyRelease Shift_L [Shift+Mod1]", "KeyRelease Alt_L [Mod1]"));
}

TEST_F(X11InputSinkTest, EveryNamedKeyOfTheEngineHasAKeysym) {
    struct Case {
        std::uint16_t virtual_key;
        const char* want;
    };
    const Case cases[] = {
        {vk::kBack, "BackSpace"},
        {vk::kTab, "Tab"},
        {vk::kReturn, "Return"},
        {vk::kEscape, "Escape"},
        {vk::kSpace, "space"},
        {vk::kPrior, "Prior"},
        {vk::kNext, "Next"},
        {vk::kEnd, "End"},
        {vk::kHome, "Home"},
        {vk::kLeft, "Left"},
        {vk::kUp, "Up"},
        {vk::kRight, "Right"},
        {vk::kDown, "Down"},
        {vk::kDelete, "Delete"},
        {vk::kF12, "F12"},
        {vk::kLeftWin, "Super_L"},
        {'7', "7"},
    };
    for (const auto& c : cases) {
        send({virtual_key(c.virtual_key), virtual_key(c.virtual_key, true)});
        std::string press = std::string("KeyPress ") + c.want;
        EXPECT_THAT(window->collect(std::chrono::milliseconds(50)),
                    ElementsAre(::testing::StartsWith(press), ::testing::StartsWith("KeyRelease")))
            << c.want;
    }
}

TEST_F(X11InputSinkTest, FunctionKeysTheKeymapLacksAreLentASpareKeycodeAndGivenBack) {
    ASSERT_EQ(window->server_keycode_of(XK_F13), 0) << "this keymap has F13 already";
    for (std::uint16_t key = vk::kF13; key <= vk::kF18; ++key)
        send({virtual_key(key), virtual_key(key, true)});
    EXPECT_THAT(window->collect(),
                ElementsAre("KeyPress F13 []", "KeyRelease F13 []", "KeyPress F14 []",
                            "KeyRelease F14 []", "KeyPress F15 []", "KeyRelease F15 []",
                            "KeyPress F16 []", "KeyRelease F16 []", "KeyPress F17 []",
                            "KeyRelease F17 []", "KeyPress F18 []", "KeyRelease F18 []"));
    // The keycodes stay lent while the sink lives, for clients that look the
    // keysym up late, and come back with it.
    EXPECT_NE(window->server_keycode_of(XK_F13), 0);
    sink.reset();
    EXPECT_EQ(window->server_keycode_of(XK_F13), 0);
    EXPECT_EQ(window->spare_keycode_count(), spare_keycodes_before);
}

TEST_F(X11InputSinkTest, AHeldLentKeyKeepsItsKeycodeUntilReleased) {
    // Press and release come in separate batches, as the synthesiser sends them.
    send({virtual_key(vk::kF13)});
    EXPECT_NE(window->server_keycode_of(XK_F13), 0);
    send({virtual_key(vk::kF13, true)});
    EXPECT_THAT(window->collect(), ElementsAre("KeyPress F13 []", "KeyRelease F13 []"));
    sink.reset();
    EXPECT_EQ(window->spare_keycode_count(), spare_keycodes_before);
}

TEST_F(X11InputSinkTest, UnicodeEventsTypeAnyCharacterAndRestoreTheKeymap) {
    // "aé€😀" plus more distinct characters than there are rotating keycodes.
    std::vector<std::uint16_t> units = {u'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00};
    std::u16string more = u"bcdefghijk";
    units.insert(units.end(), more.begin(), more.end());
    std::vector<InputEvent> batch;
    for (std::uint16_t unit : units) {
        batch.push_back(unicode(unit));
        batch.push_back(unicode(unit, true));
    }
    send(batch);
    std::vector<std::string> want = {"KeyPress a []",         "KeyRelease a []",
                                     "KeyPress eacute []",    "KeyRelease eacute []",
                                     "KeyPress U20AC []",     "KeyRelease U20AC []",
                                     "KeyPress U0001F600 []", "KeyRelease U0001F600 []"};
    for (char16_t c : more) {
        want.push_back(std::string("KeyPress ") + static_cast<char>(c) + " []");
        want.push_back(std::string("KeyRelease ") + static_cast<char>(c) + " []");
    }
    EXPECT_THAT(window->collect(), ElementsAreArray(want));
    sink.reset();
    EXPECT_EQ(window->spare_keycode_count(), spare_keycodes_before);
}

TEST_F(X11InputSinkTest, LayoutKeysAreFoundWithTheirShiftLevel) {
    struct Case {
        char32_t character;
        bool found;
        bool needs_shift;
        std::uint16_t virtual_key;
    };
    const Case cases[] = {
        {U'n', true, false, 'N'},        {U'N', true, true, 'N'},
        {U'7', true, false, '7'},        {U'!', true, true, 0},
        {U' ', true, false, vk::kSpace}, {U'\n', true, false, vk::kReturn},
        {U'\t', true, false, vk::kTab},  {U'é', false, false, 0},
        {U'😀', false, false, 0},
    };
    for (const auto& c : cases) {
        auto key = sink->layout_key_for(c.character);
        ASSERT_EQ(key.has_value(), c.found) << static_cast<std::uint32_t>(c.character);
        if (!key)
            continue;
        EXPECT_EQ(key->needs_shift, c.needs_shift) << static_cast<std::uint32_t>(c.character);
        EXPECT_EQ(key->virtual_key, c.virtual_key) << static_cast<std::uint32_t>(c.character);
        EXPECT_NE(key->scan_code, 0);
    }
    // The scan code is the X keycode the sink presses.
    auto n = sink->layout_key_for(U'n');
    send({KeyboardInput{.scan_code = n->scan_code},
          KeyboardInput{.scan_code = n->scan_code, .flags = key_flags::kKeyUp}});
    EXPECT_THAT(window->collect(), ElementsAre("KeyPress n []", "KeyRelease n []"));
}

TEST_F(X11InputSinkTest, WheelClicksOnePerNotchAndCarriesTheRest) {
    send({mouse(mouse_flags::kWheel, 240)});
    send({mouse(mouse_flags::kWheel, -120)});
    send({mouse(mouse_flags::kWheel, 60)});
    send({mouse(mouse_flags::kWheel, 60)});
    EXPECT_THAT(window->collect(),
                ElementsAre("ButtonPress 4 []", "ButtonRelease 4 []", "ButtonPress 4 []",
                            "ButtonRelease 4 []", "ButtonPress 5 []", "ButtonRelease 5 []",
                            "ButtonPress 4 []", "ButtonRelease 4 []"));
}

TEST_F(X11InputSinkTest, MouseButtonsAndRelativeMotion) {
    send({mouse(mouse_flags::kLeftDown), mouse(mouse_flags::kLeftUp),
          mouse(mouse_flags::kRightDown | mouse_flags::kRightUp),
          mouse(mouse_flags::kMiddleDown | mouse_flags::kMiddleUp)});
    EXPECT_THAT(window->collect(),
                ElementsAre("ButtonPress 1 []", "ButtonRelease 1 []", "ButtonPress 3 []",
                            "ButtonRelease 3 []", "ButtonPress 2 []", "ButtonRelease 2 []"));
    int x0 = 0;
    int y0 = 0;
    window->pointer_position(x0, y0);
    send({mouse(mouse_flags::kMove, 0, 15, -10)});
    int x1 = 0;
    int y1 = 0;
    window->pointer_position(x1, y1);
    EXPECT_EQ(x1 - x0, 15);
    EXPECT_EQ(y1 - y0, -10);
}

TEST_F(X11InputSinkTest, DestroyingTheSinkReleasesWhatItHolds) {
    send({virtual_key(vk::kShift), virtual_key(vk::kF13), mouse(mouse_flags::kLeftDown)});
    sink.reset();
    EXPECT_THAT(window->collect(), ElementsAre("KeyPress Shift_L []", "KeyPress F13 [Shift]",
                                               "ButtonPress 1 [Shift]", "KeyRelease F13 [Shift]",
                                               "KeyRelease Shift_L [Shift]", "ButtonRelease 1 []"));
    EXPECT_EQ(window->spare_keycode_count(), spare_keycodes_before);
}

TEST_F(X11InputSinkTest, UnknownVirtualKeysAndStrayHalvesFail) {
    EXPECT_THAT(sink->send(std::vector<InputEvent>{virtual_key(0xE9)}),
                ErrorIs("no X key for virtual key 0xE9"));
    EXPECT_THAT(sink->send(std::vector<InputEvent>{unicode(0xDE00)}),
                ErrorIs("a low surrogate arrived without its high half"));
    EXPECT_THAT(sink->send(std::vector<InputEvent>{KeyboardInput{.scan_code = 3}}),
                ErrorIs("keycode 3 is outside the keyboard"));
    EXPECT_TRUE(
        window->collect(std::chrono::milliseconds(50), std::chrono::milliseconds(100)).empty());
}

TEST(X11InputSink, WithoutADisplayCreationFails) {
    const char* display = std::getenv("DISPLAY");
    std::string saved = display != nullptr ? display : "";
    ::unsetenv("DISPLAY");
    auto sink = x11_input_sink_factory()();
    if (!saved.empty())
        ::setenv("DISPLAY", saved.c_str(), 1);
    ASSERT_FALSE(sink.has_value());
    EXPECT_EQ(sink.error(), "cannot open the X display: DISPLAY is not set");
}

} // namespace
} // namespace kestrelon
