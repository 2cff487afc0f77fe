// The engine thread beside the command side: readers cloning the records and
// setters changing the settings while the engine ticks, presses and
// publishes. Built with -fsanitize=thread in build/tsan, where any data race
// fails the run.

#include "app/backend/mapping_engine.h"
#include "core/input/recording_input_sink.h"
#include "platform/sdl/sdl_virtual_controller.h"
#include "tests/support/recording_log_sink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace kestrelon {
namespace {

using namespace std::chrono_literals;

TEST(MappingEngineConcurrency, CommandsReadAndSetWhileTheEngineTicks) {
    auto pad = SdlVirtualController::attach("Virtual Pad");
    ASSERT_TRUE(pad.has_value()) << pad.error();
    auto shared = std::make_shared<EngineShared>();
    auto recording = std::make_shared<InputRecording>();
    MappingEngineOptions options;
    options.sink_factory = recording_input_sink_factory(recording);
    auto engine =
        start_mapping_engine(shared, std::make_shared<test_support::RecordingLogSink>(), options);
    ASSERT_TRUE(engine.has_value()) << engine.error();

    std::atomic<bool> done = false;
    std::atomic<bool> sequence_went_back = false;
    std::atomic<bool> saw_connected = false;
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        std::uint64_t last = 0;
        while (!done) {
            ControllerState state = shared->read_controller_state();
            saw_connected = saw_connected || state.connected;
            if (state.action_sequence < last)
                sequence_went_back = true;
            last = state.action_sequence;
            (void)to_json(state);
        }
    });
    threads.emplace_back([&] {
        for (int round = 0; !done; ++round) {
            Profile profile = kAllProfiles[static_cast<std::size_t>(round) % kAllProfiles.size()];
            shared->set_active_profile(profile);
            shared->set_adapter_mode(profile,
                                     round % 2 ? AdapterMode::Optimized : AdapterMode::Native);
            shared->set_terminal_variant(round % 3 ? TerminalVariant::Bash : TerminalVariant::Zsh);
            shared->set_enabled(round % 5 != 0);
            (void)to_json(shared->read_engine_state());
            std::this_thread::sleep_for(1ms);
        }
    });
    // The controller side: presses, the layer shift and the stick, from yet
    // another thread, as a real device's driver would.
    for (int round = 0; round < 60; ++round) {
        (*pad)->set_button(SDL_CONTROLLER_BUTTON_A, round % 2 == 0);
        (*pad)->set_button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, round % 4 < 2);
        (*pad)->set_axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, round % 6 < 3 ? 32767 : 0);
        (*pad)->set_axis(SDL_CONTROLLER_AXIS_RIGHTY, round % 8 < 4 ? -32768 : 0);
        std::this_thread::sleep_for(10ms);
    }
    done = true;
    for (std::thread& thread : threads)
        thread.join();
    engine->reset();

    EXPECT_TRUE(saw_connected);
    EXPECT_FALSE(sequence_went_back);
    EXPECT_FALSE(recording->events.empty());
    EXPECT_GT(shared->read_controller_state().action_sequence, 0u);
}

} // namespace
} // namespace kestrelon
