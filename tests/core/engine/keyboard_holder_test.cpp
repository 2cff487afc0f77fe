#include "core/engine/keyboard_holder.h"

#include "core/input/recording_input_sink.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace kestrelon {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> key_events(const InputRecording& recording) {
    std::vector<std::string> lines;
    for (const KeyboardInput& key : recording.keyboard_events())
        lines.push_back(recorded_key_name(key) + ((key.flags & key_flags::kKeyUp) ? "↑" : "↓"));
    return lines;
}

class KeyboardHolderTest : public ::testing::Test {
protected:
    std::shared_ptr<InputRecording> recording = std::make_shared<InputRecording>();
    KeyboardHolder keyboard{recording_input_sink_factory(recording)};
};

TEST_F(KeyboardHolderTest, CreatesTheSynthesiserOnlyWhenAKeyIsSent) {
    EXPECT_FALSE(keyboard.has_synthesiser());
    EXPECT_TRUE(keyboard.send_binding(KeyBinding(), 0ns)); // nothing needs no synthesiser
    EXPECT_EQ(recording->creation_attempts, 0);
    const std::array chord{KeyChord(Key::named(NamedKey::Return))};
    EXPECT_TRUE(keyboard.send_binding(KeyBinding(chord), 0ns));
    EXPECT_TRUE(keyboard.send_binding(KeyBinding(chord), 8ms));
    EXPECT_EQ(recording->creation_attempts, 1);
    EXPECT_TRUE(keyboard.has_synthesiser());
}

TEST_F(KeyboardHolderTest, ChordPressesModifiersInOrderAndReleasesInReverse) {
    const KeyChord chord({Modifier::Alt, Modifier::Shift}, Key::character_key(U'n'));
    ASSERT_TRUE(keyboard.send_chord(chord, 0ns));
    EXPECT_EQ(key_events(*recording),
              (std::vector<std::string>{"Alt↓", "Shift↓", "Unicode('n')↓", "Unicode('n')↑",
                                        "Shift↑", "Alt↑"}));
}

TEST_F(KeyboardHolderTest, FailedModifierSkipsTheKeyAndReleasesWhatWasPressed) {
    recording->failing_key = "Shift";
    const KeyChord chord({Modifier::Control, Modifier::Shift}, Key::character_key(U'v'));
    const Status status = keyboard.send_chord(chord, 0ns);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "Keyboard input failed for Shift: injected failure");
    EXPECT_EQ(key_events(*recording), (std::vector<std::string>{"Control↓", "Control↑"}));
}

TEST_F(KeyboardHolderTest, FailedKeyStillReleasesModifiers) {
    recording->failing_key = "Unicode('c')";
    const Status status =
        keyboard.send_chord(KeyChord({Modifier::Control}, Key::character_key(U'c')), 0ns);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "Keyboard input failed for Unicode('c'): injected failure");
    EXPECT_EQ(key_events(*recording), (std::vector<std::string>{"Control↓", "Control↑"}));
}

TEST_F(KeyboardHolderTest, SequenceStopsAtTheFirstFailingChord) {
    const std::array sequence{KeyChord(Key::named(NamedKey::Home)),
                              KeyChord({Modifier::Shift}, Key::named(NamedKey::End)),
                              KeyChord(Key::named(NamedKey::Backspace))};
    recording->failing_key = "End";
    const Status status = keyboard.send_binding(KeyBinding(sequence), 0ns);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "Keyboard input failed for End: injected failure");
    EXPECT_EQ(key_events(*recording),
              (std::vector<std::string>{"Home↓", "Home↑", "Shift↓", "Shift↑"}));
}

TEST_F(KeyboardHolderTest, ScrollSendsOneWheelEventOfMinus120PerStep) {
    struct Case {
        std::int32_t steps;
        std::int32_t want;
    };
    const Case cases[] = {{2, -240}, {-1, 120}, {1 << 30, INT32_MIN}, {-(1 << 30), INT32_MAX}};
    for (const Case& c : cases) {
        recording->events.clear();
        ASSERT_TRUE(keyboard.scroll(c.steps, 0ns));
        const auto mouse = recording->mouse_events();
        ASSERT_EQ(mouse.size(), 1u);
        EXPECT_EQ(mouse[0].flags, mouse_flags::kWheel);
        EXPECT_EQ(mouse[0].mouse_data, c.want);
        EXPECT_EQ(mouse[0].dx, 0);
        EXPECT_EQ(mouse[0].dy, 0);
    }
}

// A sink whose sends all fail, to see the scrolling failure text.
class FailingSink final : public InputSink {
public:
    Status send(std::span<const InputEvent>) override { return fail("queue full"); }
    std::optional<LayoutKey> layout_key_for(char32_t) override { return std::nullopt; }
    bool can_deliver(const InputEvent&) override { return true; }
};

TEST(KeyboardHolderScroll, FailureText) {
    KeyboardHolder keyboard(
        []() -> Result<std::unique_ptr<InputSink>> { return std::make_unique<FailingSink>(); });
    const Status status = keyboard.scroll(1, 0ns);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "Controller scrolling failed: queue full");
    EXPECT_TRUE(keyboard.has_synthesiser()); // kept after a send error
}

TEST_F(KeyboardHolderTest, RetriesCreationOnlyAfterMoreThanTwoSeconds) {
    recording->creation_unavailable = true;
    const KeyChord chord(Key::named(NamedKey::Return));
    struct Step {
        std::chrono::nanoseconds at;
        bool make_available;
        bool want_ok;
        int want_attempts;
    };
    const Step steps[] = {
        {0ns, false, false, 1},    {1s, false, false, 1},
        {2s, true, false, 1}, // exactly 2 s is still inside the gate
        {2s + 1ns, true, true, 2}, {2s + 2ns, true, true, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at.count());
        if (step.make_available)
            recording->creation_unavailable = false;
        const Status status = keyboard.send_chord(chord, step.at);
        EXPECT_EQ(status.has_value(), step.want_ok);
        if (!status) {
            EXPECT_EQ(status.error(), "Keyboard input is unavailable. Retrying shortly.");
        }
        EXPECT_EQ(recording->creation_attempts, step.want_attempts);
    }
}

TEST_F(KeyboardHolderTest, ScrollUsesTheSameGate) {
    recording->creation_unavailable = true;
    const Status status = keyboard.scroll(1, 0ns);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "Keyboard input is unavailable. Retrying shortly.");
}

} // namespace
} // namespace kestrelon
