#pragma once

// One capture of the speech sidecar, from opening the microphone to the
// final text, as a pipeline: capture thread → chunk queue → engine.
//
//   1. The engine's quick check; a missing model gives error + unavailable.
//   2. The audio source opens; refused access gives `status denied`, no
//      sound server gives error + unavailable.
//   3. `status listening`. Capture runs on its own thread from here on and
//      queues 50 ms chunks, so that nothing is lost while the engine loads
//      its model or falls behind.
//   4. The engine loads and takes the queued chunks in order, giving
//      `partial` messages as its interim text changes.
//   5. A stop (or the source's end) makes the capture thread drain what the
//      sound server still buffers and close the queue; the engine finishes
//      the queue, then `final` and `status stopped`.
//
// Every capture ends with exactly one of stopped, denied or unavailable.

#include "core/dictation/audio_capture.h"
#include "core/dictation/speech_engine.h"
#include "core/json.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

namespace kestrelon {

struct DictationSessionParts {
    const SpeechEngineLoader& engine;
    AudioOpener open_audio;
    // Receives each message, in order, from the calling thread.
    std::function<void(const Json&)> send;
    // Sees every captured chunk, on the capture thread (recording, levels).
    std::function<void(std::span<const std::int16_t>)> tap;
};

// Runs one capture to its end; `stop` may be set from any thread. Returns
// the process exit status the sidecar should end with (0 when it stopped
// normally).
int run_dictation_session(const DictationSessionParts& parts, const std::atomic<bool>& stop);

// Samples per captured chunk: 50 ms.
inline constexpr std::size_t kCaptureChunkSamples = 800;

} // namespace kestrelon
