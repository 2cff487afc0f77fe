#include "core/input/synthesiser.h"

#include "core/input/recording_input_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kestrelon {
namespace {

// "Shift↓", "Unicode('a')↑", "wheel -120" for compact comparisons.
std::vector<std::string> described(const InputRecording& recording) {
    std::vector<std::string> lines;
    for (const WindowsInput& event : windows_inputs(recording.events, recording_layout_key_for)) {
        if (const auto* key = std::get_if<KeyboardInput>(&event)) {
            lines.push_back(recorded_key_name(*key) +
                            ((key->flags & key_flags::kKeyUp) ? "↑" : "↓"));
            continue;
        }
        const auto& mouse = std::get<MouseInput>(event);
        lines.push_back("mouse " + std::to_string(mouse.flags) + " " + std::to_string(mouse.dx) +
                        "," + std::to_string(mouse.dy) + " " + std::to_string(mouse.mouse_data));
    }
    return lines;
}

class SynthesiserTest : public ::testing::Test {
protected:
    std::shared_ptr<InputRecording> recording = std::make_shared<InputRecording>();
    Synthesiser synth{std::make_unique<RecordingInputSink>(recording)};
};

TEST_F(SynthesiserTest, EveryEventCarriesTheMarker) {
    ASSERT_TRUE(synth.click(Key::named(NamedKey::Return)));
    ASSERT_TRUE(synth.wheel(1));
    ASSERT_TRUE(synth.type_text("a"));
    for (const WindowsInput& event : windows_inputs(recording->events, recording_layout_key_for)) {
        std::visit([](const auto& input) { EXPECT_EQ(input.extra_info, kInjectedMarker); }, event);
    }
}

TEST_F(SynthesiserTest, NamedKeysAreVirtualKeys) {
    struct Case {
        NamedKey key;
        std::uint16_t want;
    };
    const Case cases[] = {
        {NamedKey::Return, vk::kReturn}, {NamedKey::Backspace, vk::kBack},
        {NamedKey::PageUp, vk::kPrior},  {NamedKey::PageDown, vk::kNext},
        {NamedKey::F12, vk::kF12},       {NamedKey::F18, vk::kF18},
        {NamedKey::Alt, vk::kMenu},      {NamedKey::Meta, vk::kLeftWin},
        {NamedKey::Delete, vk::kDelete}, {NamedKey::Space, vk::kSpace},
    };
    for (const Case& c : cases) {
        recording->events.clear();
        ASSERT_TRUE(synth.click(Key::named(c.key)));
        const auto keys = recording->keyboard_events();
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0].virtual_key, c.want);
        EXPECT_EQ(keys[0].flags & key_flags::kKeyUp, 0u);
        EXPECT_EQ(keys[1].virtual_key, c.want);
        EXPECT_NE(keys[1].flags & key_flags::kKeyUp, 0u);
    }
}

TEST_F(SynthesiserTest, CharacterKeysUseTheLayout) {
    ASSERT_TRUE(synth.click(Key::character_key(U'n')));
    ASSERT_TRUE(synth.click(Key::character_key(U'\t')));
    ASSERT_TRUE(synth.click(Key::character_key(U'\n')));
    EXPECT_EQ(described(*recording),
              (std::vector<std::string>{"Unicode('n')↓", "Unicode('n')↑", "Tab↓", "Tab↑", "Return↓",
                                        "Return↑"}));
    EXPECT_EQ(recording->keyboard_events()[0].virtual_key, 'N');
}

TEST_F(SynthesiserTest, ShiftedCharactersGetShiftUnlessAlreadyHeld) {
    ASSERT_TRUE(synth.click(Key::character_key(U'!')));
    ASSERT_TRUE(synth.press(Key::named(NamedKey::Shift)));
    ASSERT_TRUE(synth.click(Key::character_key(U'A')));
    ASSERT_TRUE(synth.release(Key::named(NamedKey::Shift)));
    EXPECT_EQ(described(*recording),
              (std::vector<std::string>{"Shift↓", "Unicode('1')↓", "Unicode('1')↑", "Shift↑",
                                        "Shift↓", "Unicode('a')↓", "Unicode('a')↑", "Shift↑"}));
}

TEST_F(SynthesiserTest, CharacterWithoutKeyFails) {
    const Status status = synth.click(Key::character_key(U'é'));
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "no key for character 'é' on the current keyboard layout");
    EXPECT_TRUE(recording->events.empty());
}

// Records the size of every batch it is sent.
class BatchCountingSink final : public InputSink {
public:
    BatchCountingSink(std::shared_ptr<InputRecording> recording, std::vector<std::size_t>& sizes)
        : inner_(std::move(recording)), sizes_(sizes) {}
    Status send(std::span<const InputEvent> events) override {
        sizes_.push_back(events.size());
        return inner_.send(events);
    }
    std::optional<LayoutKey> layout_key_for(char32_t c) override {
        return inner_.layout_key_for(c);
    }
    bool can_deliver(const InputEvent& event) override { return inner_.can_deliver(event); }

private:
    RecordingInputSink inner_;
    std::vector<std::size_t>& sizes_;
};

TEST(SynthesiserTyping, BatchesRunsAndSplitsAtTabAndLineFeed) {
    auto recording = std::make_shared<InputRecording>();
    std::vector<std::size_t> batches;
    Synthesiser synth{std::make_unique<BatchCountingSink>(recording, batches)};
    ASSERT_TRUE(synth.type_text("hi\tyo\nz\r"));
    EXPECT_EQ(described(*recording),
              (std::vector<std::string>{"Unicode('h')↓", "Unicode('h')↑", "Unicode('i')↓",
                                        "Unicode('i')↑", "Tab↓", "Tab↑", "Unicode('y')↓",
                                        "Unicode('y')↑", "Unicode('o')↓", "Unicode('o')↑",
                                        "Return↓", "Return↑", "Unicode('z')↓", "Unicode('z')↑",
                                        "Unicode('\r')↓", "Unicode('\r')↑"}));
    EXPECT_EQ(batches, (std::vector<std::size_t>{2, 1, 1, 2, 1, 1, 2}));
    const auto keys = recording->keyboard_events();
    EXPECT_EQ(keys[0].flags, key_flags::kUnicode);
    EXPECT_EQ(keys[1].flags, key_flags::kUnicode | key_flags::kKeyUp);
    EXPECT_EQ(keys[0].unicode_unit, u'h');
    EXPECT_EQ(keys[0].virtual_key, 0);
}

// Counts the batches by making the sink fail on the second one.
TEST(SynthesiserTyping, StopsAtTheFirstFailedBatch) {
    auto recording = std::make_shared<InputRecording>();
    recording->failing_key = "Tab";
    Synthesiser synth{std::make_unique<RecordingInputSink>(recording)};
    const Status status = synth.type_text("ab\tcd");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "injected failure");
    EXPECT_EQ(recording->keyboard_events().size(), 4u); // only "ab"
}

TEST_F(SynthesiserTest, TypeTextUsesSurrogatePairs) {
    ASSERT_TRUE(synth.type_text("😀"));
    const auto keys = recording->keyboard_events();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].unicode_unit, 0xD83D);
    EXPECT_EQ(keys[2].unicode_unit, 0xDE00);
}

TEST_F(SynthesiserTest, TypeTextRejectsNulAndInvalidUtf8BeforeSending) {
    const Status nul = synth.type_text(std::string_view("ab\0c", 4));
    ASSERT_FALSE(nul);
    EXPECT_EQ(nul.error(), "the text contained a null byte");
    EXPECT_FALSE(synth.type_text("ab\xff"));
    EXPECT_TRUE(recording->events.empty());
    EXPECT_TRUE(synth.type_text(""));
}

TEST_F(SynthesiserTest, MouseEvents) {
    ASSERT_TRUE(synth.wheel(2));
    ASSERT_TRUE(synth.move_mouse(-5, 7));
    ASSERT_TRUE(synth.click_mouse(MouseButton::Right));
    const auto mouse = recording->mouse_events();
    ASSERT_EQ(mouse.size(), 4u);
    EXPECT_EQ(mouse[0].flags, mouse_flags::kWheel);
    EXPECT_EQ(mouse[0].mouse_data, -240);
    EXPECT_EQ(mouse[1].flags, mouse_flags::kMove);
    EXPECT_EQ(mouse[1].dx, -5);
    EXPECT_EQ(mouse[1].dy, 7);
    EXPECT_EQ(mouse[2].flags, mouse_flags::kRightDown);
    EXPECT_EQ(mouse[3].flags, mouse_flags::kRightUp);
}

TEST(SynthesiserLifetime, ReleasesEveryHeldKeyWhenDestroyed) {
    auto recording = std::make_shared<InputRecording>();
    {
        Synthesiser synth{std::make_unique<RecordingInputSink>(recording)};
        ASSERT_TRUE(synth.press(Key::named(NamedKey::Control)));
        ASSERT_TRUE(synth.press(Key::named(NamedKey::Shift)));
        ASSERT_TRUE(synth.press(Key::named(NamedKey::Shift)));
        ASSERT_TRUE(synth.press(Key::character_key(U'?')));
        EXPECT_EQ(synth.held_keys().size(), 4u);
        Synthesiser moved = std::move(synth);
        EXPECT_EQ(moved.held_keys().size(), 4u);
    }
    EXPECT_EQ(described(*recording),
              (std::vector<std::string>{"Control↓", "Shift↓", "Shift↓", "Unicode('/')↓",
                                        "Unicode('/')↑", "Shift↑", "Control↑"}));
}

TEST(SynthesiserCreation, FactoryErrorIsReturned) {
    auto recording = std::make_shared<InputRecording>();
    recording->creation_unavailable = true;
    const Result<Synthesiser> created =
        Synthesiser::create(recording_input_sink_factory(recording));
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error(), kRecordingUnavailableText);
    EXPECT_EQ(recording->creation_attempts, 1);
}

TEST(RecordingInputSink, InjectedFailureHitsOnlyPressesOfThatKey) {
    auto recording = std::make_shared<InputRecording>();
    recording->failing_key = "End";
    Synthesiser synth{std::make_unique<RecordingInputSink>(recording)};
    const Status pressed = synth.press(Key::named(NamedKey::End));
    ASSERT_FALSE(pressed);
    EXPECT_EQ(pressed.error(), "injected failure");
    EXPECT_TRUE(synth.release(Key::named(NamedKey::End)));
    EXPECT_TRUE(synth.click(Key::named(NamedKey::Home)));
    EXPECT_EQ(described(*recording), (std::vector<std::string>{"End↑", "Home↓", "Home↑"}));
}

} // namespace
} // namespace kestrelon
