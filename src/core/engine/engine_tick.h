#pragma once

// One tick of the mapping engine, as an object that a thread (or a test, or
// `kestrelon-cli simulate`) steps on its own clock. The pipeline of a tick:
//
//   controller library -> snapshot -> 19 engine inputs (hysteresis, layer)
//     -> edges, interrupt hold, auto-repeat -> resolution -> keyboard holder
//     -> action-event ring -> published controller-state record
//
// plus right-stick scrolling. No threads, no sleeps: the caller sleeps
// sleep_after_tick() between ticks and passes a monotonic `now`.
//     EngineTick engine(library, shared, make_x11_sink, log);
//     for (;;) { engine.tick(steady_now()); sleep_for(engine.sleep_after_tick()); }

#include "core/engine/action_event_ring.h"
#include "core/engine/controller_library.h"
#include "core/engine/controller_snapshot.h"
#include "core/engine/engine_shared.h"
#include "core/engine/keyboard_holder.h"
#include "core/engine/resolution.h"
#include "core/input/input_sink.h"
#include "core/log_sink.h"
#include "core/monotonic_time.h"
#include "core/vocabulary.h"

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace kestrelon {

inline constexpr std::chrono::milliseconds kTickSleep{8};
// With no controller nothing can fire: the engine ticks rarely, just often
// enough that a controller plugged in is picked up within 100 ms.
inline constexpr std::chrono::milliseconds kIdleTickSleep{90};
inline constexpr std::chrono::milliseconds kInterruptHold{350};
inline constexpr std::chrono::milliseconds kFirstRepeatDelay{400};
inline constexpr std::chrono::milliseconds kRepeatInterval{70};
inline constexpr float kPressThreshold = 0.6f;
inline constexpr float kHoldThreshold = 0.35f;
// The highest press threshold a trigger gets from the Trigger Threshold.
inline constexpr float kHighestTriggerPress = 0.95f;
inline constexpr float kScrollDeadZone = 0.2f;
inline constexpr float kScrollRate = 0.25f; // wheel steps per tick at full deflection

class EngineTick {
public:
    EngineTick(ControllerLibrary& library, EngineShared& shared, InputSinkFactory sink_factory,
               LogSink& log);

    // Runs one tick at monotonic time `now` and publishes the record.
    void tick(MonotonicTime now);

    // kTickSleep while the last tick saw a controller, else kIdleTickSleep.
    std::chrono::milliseconds sleep_after_tick() const {
        return controller_seen_ ? kTickSleep : kIdleTickSleep;
    }

    // Answers the file name of the foreground window's executable; asked
    // only when a binding holds Alt around a character, so that terminals
    // that turn Alt into 8-bit characters get Escape first
    // (terminal_alt_rule.h). Without it bindings go out as they are.
    void set_foreground_executable(std::function<std::optional<std::string>()> probe) {
        foreground_executable_ = std::move(probe);
    }

    // Called with every action event as it is appended to the ring.
    void set_action_observer(std::function<void(const ActionEvent&)> observer) {
        action_observer_ = std::move(observer);
    }

private:
    using Inputs = std::array<bool, kEngineInputCount>;

    struct Hold {
        std::optional<MonotonicTime> start;
        bool fired = false;
    };

    void fire_inputs(const Inputs& current, Layer layer, const EngineSettings& settings,
                     MonotonicTime now);
    void handle_west(bool pressed, bool was_pressed, Layer layer, const EngineSettings& settings,
                     MonotonicTime now);
    void apply_general_rule(EngineInput input, bool pressed, bool was_pressed, Layer layer,
                            const EngineSettings& settings, MonotonicTime now);
    void record(const ResolvedAction& resolved, const Status& sent, const EngineSettings& settings,
                Layer layer);
    float hold_progress(const Inputs& current, Layer layer, MonotonicTime now) const;
    void scroll(std::optional<float> right_y, MonotonicTime now);
    Status send(const KeyBinding& binding, MonotonicTime now);
    void clear_hold();
    void publish(const ControllerSnapshot& snapshot, bool layer_active, float progress,
                 bool preview, const EngineSettings& settings);

    // What the last published record was built from.
    struct PublishedFrom {
        ControllerSnapshot snapshot;
        bool layer_active = false;
        float progress = 0.0f;
        std::uint64_t action_sequence = 0;
        bool preview = false;
        Profile profile = Profile::Claude;
        std::shared_ptr<const std::string> profile_reason;
    };

    ControllerLibrary& library_;
    EngineShared& shared_;
    LogSink& log_;
    KeyboardHolder keyboard_;
    std::function<void(const ActionEvent&)> action_observer_;
    std::function<std::optional<std::string>()> foreground_executable_;

    Inputs previous_inputs_{};
    std::optional<Profile> previous_profile_;
    std::array<std::optional<MonotonicTime>, kEngineInputCount> repeat_at_{};
    Hold hold_;
    bool west_blocked_ = false;
    float scroll_accumulator_ = 0.0f;
    ActionEventRing ring_;
    std::optional<PublishedFrom> published_from_;
    bool controller_seen_ = false;
};

} // namespace kestrelon
