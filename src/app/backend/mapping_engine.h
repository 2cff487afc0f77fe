#pragma once

// The controller half of the start-up step and the mapping engine thread.
//
// start() initialises the controller library (SDL's GameController API by
// default), logs the outcome and the controllers already connected, then
// moves the library into the thread `kestrelon-mapping-engine`, which runs
// one EngineTick and sleeps 8 ms (90 ms while no controller is connected),
// over and over, without ever stopping on an error. If the library cannot be
// initialised the engine is disabled for the run: no thread, and the
// controller-state record stays "No controller".
//
//     auto engine = start_mapping_engine(shared, log);   // in the start-up step
//     if (!engine) return fail(engine.error());          // no thread could start
//     keep *engine alive until the process exits
//
// Tests inject a controller library and an input sink factory through
// MappingEngineOptions.

#include "core/control/automation_pad.h"
#include "core/control/pad_mailbox.h"
#include "core/engine/controller_library.h"
#include "core/engine/engine_shared.h"
#include "core/input/input_sink.h"
#include "core/log_sink.h"
#include "core/result.h"
#include "core/window/window_source_factory.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

namespace kestrelon {

inline constexpr std::string_view kMappingEngineThreadName = "kestrelon-mapping-engine";
inline constexpr std::string_view kSpawnFailureText = "failed to spawn mapping engine thread";

using ControllerLibraryFactory = std::function<Result<std::unique_ptr<ControllerLibrary>>()>;

struct MappingEngineOptions {
    // Empty: SDL's game-controller library.
    ControllerLibraryFactory controller_library;
    // Empty: XTest on the X display.
    InputSinkFactory sink_factory;
    // Automation-pad requests, served on the engine thread once per tick
    // (null: the app has no automation pad).
    std::shared_ptr<PadMailbox> pad_mailbox;
    // Empty: SDL's virtual joystick.
    VirtualPadFactory pad_factory;
    // Names the foreground window for the terminal Alt rule, opened on the
    // engine thread (empty: the rule never applies; it is an X11 matter).
    WindowSourceFactory terminal_windows;
};

// The running engine thread. It ends only when the handle is destroyed: the
// app keeps the handle for the life of the process (so the thread cannot
// outlive what it uses while the process exits), tests destroy it at will.
class MappingEngine {
public:
    MappingEngine(const MappingEngine&) = delete;
    MappingEngine& operator=(const MappingEngine&) = delete;
    MappingEngine(MappingEngine&&) = delete;
    MappingEngine& operator=(MappingEngine&&) = delete;
    // Stops the thread after its current tick and sleep, and waits for it.
    ~MappingEngine();

    // False when the controller library failed and no thread runs.
    bool running() const { return thread_.joinable(); }

private:
    friend Result<std::unique_ptr<MappingEngine>>
        start_mapping_engine(std::shared_ptr<EngineShared>, std::shared_ptr<LogSink>,
                             MappingEngineOptions);
    MappingEngine() = default;

    void run(std::unique_ptr<ControllerLibrary> library, std::shared_ptr<EngineShared> shared,
             std::shared_ptr<LogSink> log, MappingEngineOptions options);
    // A plain sleep: cheaper when idle than a timed wait that a stop could
    // cut short, and a stop waits at most one period.
    std::atomic<bool> stop_requested_ = false;
    std::thread thread_;
};

// The start-up step's controller part. Logs through `log` ("🎮 ..." lines);
// the only error is kSpawnFailureText.
Result<std::unique_ptr<MappingEngine>> start_mapping_engine(std::shared_ptr<EngineShared> shared,
                                                            std::shared_ptr<LogSink> log,
                                                            MappingEngineOptions options = {});

} // namespace kestrelon
