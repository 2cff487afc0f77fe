// The engine's per-tick cost and the cost of serialising the record the UI
// polls every 16 ms.

#include "core/engine/controller_state.h"
#include "core/engine/engine_shared.h"
#include "core/engine/engine_tick.h"
#include "core/engine/scripted_controller_library.h"
#include "core/input/recording_input_sink.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace kestrelon {
namespace {

class NullLog final : public LogSink {
public:
    void info(std::string_view) override {}
    void error(std::string_view) override {}
};

// A connected controller with sticks and triggers moved, a d-pad held (so
// auto-repeat sends keys) and a full ring of events.
void BM_ActiveTick(benchmark::State& state) {
    ScriptedControllerLibrary pads;
    pads.connect(0, "Xbox Series X Controller", {ControllerPower::Kind::Discharging, 70});
    pads.set_axis(0, GamepadAxis::LeftX, 0.1f);
    pads.set_axis(0, GamepadAxis::LeftY, -0.1f);
    pads.set_axis(0, GamepadAxis::RightX, 0.0f);
    pads.set_axis(0, GamepadAxis::RightY, 0.5f);
    pads.set_axis(0, GamepadAxis::LeftTrigger, 0.0f);
    pads.set_axis(0, GamepadAxis::RightTrigger, 0.0f);
    EngineShared shared;
    auto recording = std::make_shared<InputRecording>();
    NullLog log;
    EngineTick engine(pads, shared, recording_input_sink_factory(recording), log);
    std::chrono::nanoseconds now{0};
    for (int i = 0; i < 40; ++i) { // fill the ring
        pads.set_button(0, GamepadButton::East, i % 2 == 0);
        engine.tick(now);
        now += kTickSleep;
    }
    pads.set_button(0, GamepadButton::DpadDown, true);
    for (auto _ : state) {
        engine.tick(now);
        now += kTickSleep;
        if (recording->events.size() > 4096)
            recording->events.clear();
    }
}
BENCHMARK(BM_ActiveTick);

ControllerState full_record() {
    ControllerState record;
    record.connected = true;
    record.name = "Xbox Series X Controller";
    record.battery = 70;
    for (std::size_t i = 0; i < kControllerButtonCount; ++i)
        record.buttons.emplace(to_string(static_cast<ControllerButton>(i)), i % 3 == 0);
    for (std::size_t i = 0; i < kControllerAxisCount; ++i)
        record.axes.emplace(to_string(static_cast<ControllerAxis>(i)), 0.123f * float(i));
    record.layer_active = true;
    record.interrupt_hold_progress = 0.42f;
    for (std::uint64_t i = 1; i <= 32; ++i) {
        const bool available = i % 2 == 0;
        record.action_events.push_back(ActionEvent{
            i, SemanticAction::Newline, available,
            available ? std::nullopt
                      : std::optional<std::string>("Not supported by this tool adapter"),
            Profile::Claude, AdapterMode::Optimized, Layer::Command});
    }
    record.action_sequence = 32;
    record.last_action = "newline";
    record.last_action_available = true;
    return record;
}

void BM_SerialiseControllerState(benchmark::State& state) {
    const ControllerState record = full_record();
    for (auto _ : state) {
        std::string text = to_json(record).dump();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_SerialiseControllerState);

void BM_BuildControllerStateJson(benchmark::State& state) {
    const ControllerState record = full_record();
    for (auto _ : state) {
        Json json = to_json(record);
        benchmark::DoNotOptimize(json);
    }
}
BENCHMARK(BM_BuildControllerStateJson);

void BM_DumpControllerStateJson(benchmark::State& state) {
    const Json json = to_json(full_record());
    for (auto _ : state) {
        std::string text = json.dump();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_DumpControllerStateJson);

} // namespace
} // namespace kestrelon

BENCHMARK_MAIN();
