#include "platform/posix/signalled_text.h"

#include "core/engine/engine_shared.h"
#include "tests/support/result_matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kestrelon {
namespace {

using testing::ErrorIs;
using ::testing::HasSubstr;
using testing::HasValue;
using testing::IsOk;

// The engine's controller record through the text the page's web process
// reads: a changed record reaches it with one signal, an equal record
// signals nothing, and a burst of changes leaves one pending signal and the
// latest text.
TEST(SignalledText, TheEnginesRecordSignalsOnlyWhenItChanges) {
    auto live = SignalledText::create("signalled-text-test", 64 * 1024);
    ASSERT_THAT(live, IsOk());
    auto receiver = ChangeSignalReceiver::open(live->signal_path());
    ASSERT_THAT(receiver, IsOk());
    auto reader = SharedTextReader::open(live->text_path());
    ASSERT_THAT(reader, IsOk());

    EngineShared engine;
    engine.follow_controller_state_text(
        [&](const std::string& text) { (void)live->publish(text); });
    EXPECT_THAT(receiver->take(), HasValue(true)) << "following publishes the current record";

    ControllerState pressed;
    pressed.connected = true;
    pressed.name = "Pad";
    pressed.buttons["south"] = true;
    engine.publish_controller_state(pressed);
    EXPECT_THAT(receiver->take(), HasValue(true));
    EXPECT_THAT(reader->read(), HasValue(std::optional(*engine.read_controller_state_text())));

    engine.publish_controller_state(pressed);
    EXPECT_THAT(receiver->take(), HasValue(false)) << "an equal record signals nothing";

    for (float x : {0.1f, 0.2f, 0.3f}) {
        ControllerState moved = pressed;
        moved.axes["left_x"] = x;
        engine.publish_controller_state(moved);
    }
    EXPECT_THAT(receiver->take(), HasValue(true));
    EXPECT_THAT(receiver->take(), HasValue(false));
    EXPECT_THAT(reader->read()->value(), HasSubstr("0.3"));
}

TEST(SignalledText, ATextOverTheCapacityPublishesTheEmptyTextAndSaysWhy) {
    auto live = SignalledText::create("signalled-text-test", 8);
    ASSERT_THAT(live, IsOk());
    auto receiver = ChangeSignalReceiver::open(live->signal_path());
    ASSERT_THAT(receiver, IsOk());
    auto reader = SharedTextReader::open(live->text_path());
    ASSERT_THAT(reader, IsOk());
    ASSERT_THAT(live->publish("{}"), IsOk());
    EXPECT_THAT(live->publish("{\"too\":\"long\"}"), ErrorIs(HasSubstr("exceeds the 8 bytes")));
    EXPECT_THAT(receiver->take(), HasValue(true));
    EXPECT_THAT(reader->read(), HasValue(std::optional<std::string>("")));
}

} // namespace
} // namespace kestrelon
