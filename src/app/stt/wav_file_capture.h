#pragma once

// A WAV file as the sidecar's audio source (tests and measurements): served
// piece by piece as fast as it is read, ending with the file. Only a regular
// file of at most 10 minutes of audio is taken; anything else (a device, a
// FIFO, a folder) is refused with the reason, without blocking.

#include "core/dictation/audio_capture.h"

#include <expected>
#include <memory>
#include <string>

namespace kestrelon {

Result<std::unique_ptr<AudioCapture>, AudioOpenError>
open_wav_file_capture(const std::string& path);

} // namespace kestrelon
