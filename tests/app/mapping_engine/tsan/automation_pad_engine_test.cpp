// The automation pad through the engine thread: requests posted from another
// thread (as the control socket's does) are served on the engine thread,
// with SDL's real virtual joystick, and the engine reads the pad like any
// controller. Under TSan any race between the two sides fails the run.

#include "app/backend/mapping_engine.h"
#include "core/input/recording_input_sink.h"
#include "tests/support/eventually.h"
#include "tests/support/recording_log_sink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace kestrelon {
namespace {

using test_support::eventually;

using namespace std::chrono_literals;

Result<Json> ask(PadMailbox& mailbox, PadRequest request) {
    auto answer = std::make_shared<std::promise<Result<Json>>>();
    auto future = answer->get_future();
    mailbox.post(std::move(request), [answer](Result<Json> result) { answer->set_value(result); });
    if (future.wait_for(5s) != std::future_status::ready)
        return fail("no answer within 5 s");
    return future.get();
}

TEST(AutomationPadEngine, ThePadIsServedOnTheEngineThreadAndReadLikeAController) {
    auto shared = std::make_shared<EngineShared>();
    auto log = std::make_shared<test_support::RecordingLogSink>();
    auto mailbox = std::make_shared<PadMailbox>();
    MappingEngineOptions options;
    options.sink_factory = recording_input_sink_factory(std::make_shared<InputRecording>());
    options.pad_mailbox = mailbox;
    auto engine = start_mapping_engine(shared, log, options);
    ASSERT_TRUE(engine.has_value()) << engine.error();

    EXPECT_EQ(ask(*mailbox, PadConnect{"Engine Test Pad"}), Json(true));
    ASSERT_TRUE(eventually([&] { return shared->read_controller_state().connected; }));
    EXPECT_EQ(shared->read_controller_state().name, "Engine Test Pad");

    PadSet press;
    press.inputs = {{ControllerButton::South, 1.0f}, {ControllerAxis::LeftY, 1.0f}};
    EXPECT_EQ(ask(*mailbox, press), Json(true));
    ASSERT_TRUE(eventually([&] {
        ControllerState state = shared->read_controller_state();
        return state.buttons["south"] && state.axes["left_y"] > 0.9f; // Y positive upwards
    }));

    EXPECT_EQ(ask(*mailbox, PadConnect{"Again"}), fail("the automation pad is already connected"));
    EXPECT_EQ(ask(*mailbox, PadDisconnect{}), Json(true));
    EXPECT_TRUE(eventually([&] { return !shared->read_controller_state().connected; }));
    engine->reset();
}

} // namespace
} // namespace kestrelon
