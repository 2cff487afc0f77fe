#pragma once

// The default microphone through the sound server's simple API (PulseAudio,
// or PipeWire's pulse server): 16 kHz mono signed 16-bit, read in 50 ms
// fragments.

#include "core/dictation/audio_capture.h"

#include <expected>
#include <memory>

namespace kestrelon {

Result<std::unique_ptr<AudioCapture>, AudioOpenError> open_pulse_capture();

// Connects to the sound server and leaves at once, without opening the
// microphone: whether capture could start.
Result<void, AudioOpenError> check_sound_server();

} // namespace kestrelon
