#include "platform/wayland/evdev_input_sink.h"

#include "core/input/synthesiser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrelon {
namespace {

// evdev codes on a us keyboard.
constexpr std::uint32_t kShift = 42, kCtrl = 29, kAlt = 56, kEnter = 28, kC = 46, kN = 49, kH = 35,
                        kOne = 2;

struct Recorded {
    std::vector<std::pair<std::uint32_t, bool>> keys;
    int commits = 0;
};

class RecordingDevice final : public EvdevDevice {
public:
    RecordingDevice(Recorded& out, const SeatKeymap& keymap) : out_(out), keymap_(keymap) {}
    void key(std::uint32_t code, bool down) override { out_.keys.emplace_back(code, down); }
    void button(std::uint32_t, bool) override {}
    void wheel(std::int32_t) override {}
    void motion(std::int32_t, std::int32_t) override {}
    Status commit() override {
        ++out_.commits;
        return {};
    }
    const SeatKeymap& keymap() override { return keymap_; }

private:
    Recorded& out_;
    const SeatKeymap& keymap_;
};

class EvdevInputSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        keymap_ = us_keymap();
        ASSERT_TRUE(keymap_) << "XKB has no us keymap here";
    }
    static std::optional<SeatKeymap> us_keymap() {
        Result<SeatKeymap> us = SeatKeymap::from_layout("us");
        return us ? std::optional<SeatKeymap>(*us) : std::nullopt;
    }
    Synthesiser synthesiser() {
        return Synthesiser(std::make_unique<EvdevInputSink>(
            std::make_unique<RecordingDevice>(recorded_, *keymap_)));
    }

    std::optional<SeatKeymap> keymap_;
    Recorded recorded_;
};

TEST_F(EvdevInputSinkTest, KeymapFindsEachKeysymOnItsBaseOrShiftLevel) {
    struct Case {
        std::uint32_t keysym;
        std::optional<SeatKey> key;
    };
    const Case cases[] = {
        {0xFF0D, SeatKey{kEnter, 0}}, // Return
        {'n', SeatKey{kN, 0}},        {'N', SeatKey{kN, 1}},
        {'!', SeatKey{kOne, 1}},      {0xFFE9, SeatKey{kAlt, 0}}, // Alt_L
        {0xFFCA, std::nullopt}, // F13: the us keymap puts XF86Tools there
        {0x00E9, std::nullopt}, // é
    };
    for (const Case& c : cases)
        EXPECT_EQ(keymap_->key_for_keysym(c.keysym), c.key) << std::hex << c.keysym;
    EXPECT_EQ(keymap_->key_for_character(U'世'), std::nullopt);
}

TEST_F(EvdevInputSinkTest, ChordsPressModifiersAroundTheKeyAndReleaseThemInReverse) {
    {
        Synthesiser synth = synthesiser();
        ASSERT_TRUE(synth.press(key_of(Modifier::Alt)));
        ASSERT_TRUE(synth.press(key_of(Modifier::Shift)));
        ASSERT_TRUE(synth.click(Key::character_key(U'n')));
        synth.release_all();
    }
    const std::vector<std::pair<std::uint32_t, bool>> expected{
        {kAlt, true}, {kShift, true}, {kN, true}, {kN, false}, {kShift, false}, {kAlt, false}};
    EXPECT_EQ(recorded_.keys, expected);
}

TEST_F(EvdevInputSinkTest, TextTakesShiftForItsSecondLevelAndFailsOutsideTheLayout) {
    Synthesiser synth = synthesiser();
    ASSERT_TRUE(synth.type_text("Hh"));
    const std::vector<std::pair<std::uint32_t, bool>> expected{
        {kShift, true}, {kH, true}, {kH, false}, {kShift, false}, {kH, true}, {kH, false}};
    EXPECT_EQ(recorded_.keys, expected);

    recorded_.keys.clear();
    const Status typed = synth.type_text("é");
    ASSERT_FALSE(typed);
    EXPECT_EQ(typed.error(), "no key for character 'é' on the current keyboard layout");
    EXPECT_TRUE(recorded_.keys.empty());
}

TEST_F(EvdevInputSinkTest, DestroyingTheSinkReleasesWhatItStillHolds) {
    {
        EvdevInputSink sink(std::make_unique<RecordingDevice>(recorded_, *keymap_));
        const InputEvent events[] = {KeyInput{key_of(Modifier::Control), true},
                                     KeyInput{Key::character_key(U'c'), true}};
        ASSERT_TRUE(sink.send(events));
    }
    const std::vector<std::pair<std::uint32_t, bool>> expected{
        {kCtrl, true}, {kC, true}, {kC, false}, {kCtrl, false}};
    EXPECT_EQ(recorded_.keys, expected);
    EXPECT_EQ(recorded_.commits, 2); // the batch, then the releases
}

TEST_F(EvdevInputSinkTest, ANamedKeyTheLayoutLacksFailsWithItsName) {
    Synthesiser synth = synthesiser();
    const Status sent = synth.click(Key::named(NamedKey::F13));
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error(), "the keyboard layout has no key for F13");
}

} // namespace
} // namespace kestrelon
