#include "platform/x11/x11_input_sink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// After gtest: Xlib defines macros (None, Status) that collide with it.
#include "tests/support/x11_test_window.h"
#include <X11/keysym.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace kestrelon {
namespace {

using test_support::X11TestWindow;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

KeyInput named(NamedKey key, bool up = false) {
    return {Key::named(key), !up};
}

KeyInput character(char32_t c, bool up = false) {
    return {Key::character_key(c), !up};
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
    send({named(NamedKey::Control), character(U'c'), character(U'c', true),
          named(NamedKey::Control, true)});
    send({named(NamedKey::Alt), named(NamedKey::Shift), named(NamedKey::Return),
          named(NamedKey::Return, true), named(NamedKey::Shift, true), named(NamedKey::Alt, true)});
    EXPECT_THAT(window->collect(),
                ElementsAre("KeyPress Control_L []", "KeyPress c [Control]",
                            "KeyRelease c [Control]", "KeyRelease Control_L [Control]",
                            "KeyPress Alt_L []", "KeyPress Shift_L [Mod1]",
                            "KeyPress Return [Shift+Mod1]", "KeyRelease Return [Shift+Mod1]",
                            "KeyRelease Shift_L [Shift+Mod1]", "KeyRelease Alt_L [Mod1]"));
}

TEST_F(X11InputSinkTest, EveryNamedKeyOfTheEngineHasAKeysym) {
    struct Case {
        Key key;
        const char* want;
    };
    const Case cases[] = {
        {Key::named(NamedKey::Backspace), "BackSpace"},
        {Key::named(NamedKey::Tab), "Tab"},
        {Key::named(NamedKey::Return), "Return"},
        {Key::named(NamedKey::Escape), "Escape"},
        {Key::named(NamedKey::Space), "space"},
        {Key::named(NamedKey::PageUp), "Prior"},
        {Key::named(NamedKey::PageDown), "Next"},
        {Key::named(NamedKey::End), "End"},
        {Key::named(NamedKey::Home), "Home"},
        {Key::named(NamedKey::Left), "Left"},
        {Key::named(NamedKey::Up), "Up"},
        {Key::named(NamedKey::Right), "Right"},
        {Key::named(NamedKey::Down), "Down"},
        {Key::named(NamedKey::Delete), "Delete"},
        {Key::named(NamedKey::F12), "F12"},
        {Key::named(NamedKey::Meta), "Super_L"},
        {Key::character_key(U'7'), "7"},
    };
    for (const auto& c : cases) {
        send({KeyInput{c.key, true}, KeyInput{c.key, false}});
        std::string press = std::string("KeyPress ") + c.want;
        EXPECT_THAT(window->collect(std::chrono::milliseconds(50)),
                    ElementsAre(::testing::StartsWith(press), ::testing::StartsWith("KeyRelease")))
            << c.want;
    }
}

TEST_F(X11InputSinkTest, FunctionKeysTheKeymapLacksAreLentASpareKeycodeAndGivenBack) {
    ASSERT_EQ(window->server_keycode_of(XK_F13), 0) << "this keymap has F13 already";
    for (NamedKey key :
         {NamedKey::F13, NamedKey::F14, NamedKey::F15, NamedKey::F16, NamedKey::F17, NamedKey::F18})
        send({named(key), named(key, true)});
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
    send({named(NamedKey::F13)});
    EXPECT_NE(window->server_keycode_of(XK_F13), 0);
    send({named(NamedKey::F13, true)});
    EXPECT_THAT(window->collect(), ElementsAre("KeyPress F13 []", "KeyRelease F13 []"));
    sink.reset();
    EXPECT_EQ(window->spare_keycode_count(), spare_keycodes_before);
}

TEST_F(X11InputSinkTest, TextTypesAnyCharacterAndRestoresTheKeymap) {
    // "aé€😀" plus more distinct characters than there are rotating keycodes.
    std::u32string characters = U"aé€😀";
    std::u32string more = U"bcdefghijk";
    characters += more;
    std::vector<InputEvent> batch;
    for (char32_t c : characters)
        batch.push_back(TextInput{c});
    send(batch);
    std::vector<std::string> want = {"KeyPress a []",         "KeyRelease a []",
                                     "KeyPress eacute []",    "KeyRelease eacute []",
                                     "KeyPress U20AC []",     "KeyRelease U20AC []",
                                     "KeyPress U0001F600 []", "KeyRelease U0001F600 []"};
    for (char32_t c : more) {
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
    };
    const Case cases[] = {
        {U'n', true, false},  {U'N', true, true},   {U'7', true, false},
        {U'!', true, true},   {U' ', true, false},  {U'\n', true, false},
        {U'\t', true, false}, {U'é', false, false}, {U'😀', false, false},
    };
    for (const auto& c : cases) {
        auto key = sink->layout_key_for(c.character);
        ASSERT_EQ(key.has_value(), c.found) << static_cast<std::uint32_t>(c.character);
        if (!key)
            continue;
        EXPECT_EQ(key->needs_shift, c.needs_shift) << static_cast<std::uint32_t>(c.character);
    }
    // A character key is the keymap key that carries the character ('!' is
    // the 1 key); its second level comes from the Shift the synthesiser
    // holds around it.
    send({character(U'n'), character(U'n', true), named(NamedKey::Shift), character(U'!'),
          character(U'!', true), named(NamedKey::Shift, true)});
    EXPECT_THAT(window->collect(),
                ElementsAre("KeyPress n []", "KeyRelease n []", "KeyPress Shift_L []",
                            "KeyPress 1 [Shift]", "KeyRelease 1 [Shift]",
                            "KeyRelease Shift_L [Shift]"));
}

TEST_F(X11InputSinkTest, WheelClicksOnePerStep) {
    send({WheelInput{-2}});
    send({WheelInput{1}});
    send({WheelInput{0}});
    EXPECT_THAT(window->collect(),
                ElementsAre("ButtonPress 4 []", "ButtonRelease 4 []", "ButtonPress 4 []",
                            "ButtonRelease 4 []", "ButtonPress 5 []", "ButtonRelease 5 []"));
}

TEST_F(X11InputSinkTest, MouseButtonsAndRelativeMotion) {
    send({MouseButtonInput{MouseButton::Left, true}, MouseButtonInput{MouseButton::Left, false},
          MouseButtonInput{MouseButton::Right, true}, MouseButtonInput{MouseButton::Right, false},
          MouseButtonInput{MouseButton::Middle, true},
          MouseButtonInput{MouseButton::Middle, false}});
    EXPECT_THAT(window->collect(),
                ElementsAre("ButtonPress 1 []", "ButtonRelease 1 []", "ButtonPress 3 []",
                            "ButtonRelease 3 []", "ButtonPress 2 []", "ButtonRelease 2 []"));
    int x0 = 0;
    int y0 = 0;
    window->pointer_position(x0, y0);
    send({MotionInput{15, -10}});
    int x1 = 0;
    int y1 = 0;
    window->pointer_position(x1, y1);
    EXPECT_EQ(x1 - x0, 15);
    EXPECT_EQ(y1 - y0, -10);
}

TEST_F(X11InputSinkTest, DestroyingTheSinkReleasesWhatItHolds) {
    send({named(NamedKey::Shift), named(NamedKey::F13), MouseButtonInput{MouseButton::Left, true}});
    sink.reset();
    EXPECT_THAT(window->collect(), ElementsAre("KeyPress Shift_L []", "KeyPress F13 [Shift]",
                                               "ButtonPress 1 [Shift]", "KeyRelease F13 [Shift]",
                                               "KeyRelease Shift_L [Shift]", "ButtonRelease 1 []"));
    EXPECT_EQ(window->spare_keycode_count(), spare_keycodes_before);
}

TEST_F(X11InputSinkTest, ReleasingWhatWasNeverPressedSendsNothing) {
    send({character(U'é', true), TextInput{U'x'}, named(NamedKey::F14, true)});
    EXPECT_THAT(window->collect(), ElementsAre("KeyPress x []", "KeyRelease x []"));
}

// A run of the sink in a child process that types `text` and is killed
// before it can give its lent keycodes back, as a kill during typing leaves
// the server. Fork while this process has no thread of its own.
void type_then_get_killed(const std::u32string& text) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto sink = X11InputSink::open();
        std::vector<InputEvent> batch;
        for (char32_t c : text)
            batch.push_back(TextInput{c});
        if (sink && (*sink)->send(batch))
            std::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child could not type";
}

// Distinct characters no keymap carries, as many as there are spare
// keycodes to borrow (the rotation's size at most).
std::u32string characters_for_every_spare_keycode(int spare) {
    std::u32string text;
    for (int i = 0; i < std::min<int>(spare, X11TemporaryKeymap::kRotation); ++i)
        text += static_cast<char32_t>(U'\u0100' + i);
    return text;
}

// The server keeps one display open across the killed run, so Xvfb cannot
// reset itself (and its keymap) in between.
class X11KilledRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        held_open = XOpenDisplay(nullptr);
        ASSERT_NE(held_open, nullptr) << "no X display: run under xvfb-run";
    }
    void TearDown() override {
        if (held_open != nullptr)
            XCloseDisplay(held_open);
    }

    void open_window_and_sink() {
        window = X11TestWindow::open();
        ASSERT_NE(window, nullptr);
        auto opened = X11InputSink::open();
        ASSERT_TRUE(opened.has_value()) << opened.error();
        sink = std::move(*opened);
    }

    Display* held_open = nullptr;
    std::unique_ptr<X11TestWindow> window;
    std::unique_ptr<X11InputSink> sink;
};

int spare_keycodes_now() {
    auto window = X11TestWindow::open();
    return window != nullptr ? window->spare_keycode_count() : -1;
}

TEST_F(X11KilledRunTest, ANewSinkTakesBackTheKeycodesAKilledRunLeftLentAndTypes) {
    const int spare = spare_keycodes_now();
    ASSERT_GT(spare, 0);
    type_then_get_killed(characters_for_every_spare_keycode(spare));
    open_window_and_sink();
    EXPECT_EQ(window->spare_keycode_count(), spare) << "the killed run's keycodes stay lent";
    Status typed = sink->send(std::vector<InputEvent>{TextInput{U'a'}, TextInput{U'é'}});
    ASSERT_TRUE(typed.has_value()) << typed.error();
    EXPECT_THAT(window->collect(), ElementsAre("KeyPress a []", "KeyRelease a []",
                                               "KeyPress eacute []", "KeyRelease eacute []"));
    sink.reset();
    EXPECT_EQ(window->spare_keycode_count(), spare);
}

TEST_F(X11KilledRunTest, KeycodesOfALiveSinkOrRemappedSinceAreLeftAlone) {
    constexpr KeySym kAmacron = 0x1000100;      // Ā
    constexpr KeySym kSmallAmacron = 0x1000101; // ā
    type_then_get_killed(U"Āā");
    window = X11TestWindow::open();
    ASSERT_NE(window, nullptr);
    // Another client takes one of the dead run's keycodes for itself.
    const KeyCode taken = window->server_keycode_of(kSmallAmacron);
    ASSERT_NE(taken, 0) << "the killed run left nothing lent";
    KeySym f20 = XK_F20;
    XChangeKeyboardMapping(held_open, taken, 1, &f20, 1);
    XSync(held_open, False);
    // A live sink takes back the rest and lends a keycode of its own; a
    // second sink starting meanwhile keeps off it.
    auto live = X11InputSink::open();
    ASSERT_TRUE(live.has_value());
    EXPECT_EQ(window->server_keycode_of(kAmacron), 0) << "the killed run's keycode stays lent";
    ASSERT_TRUE((*live)->send(std::vector<InputEvent>{TextInput{U'é'}}).has_value());
    auto second = X11InputSink::open();
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(window->server_keycode_of(XK_eacute), 0) << "a live sink's keycode was taken back";
    EXPECT_EQ(window->server_keycode_of(XK_F20), taken) << "a remapped keycode was reset";
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(held_open, taken, 1, &none, 1);
    XSync(held_open, False);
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
