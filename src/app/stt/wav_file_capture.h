#pragma once

// A WAV file as the sidecar's audio source (tests and measurements): served
// as fast as it is read, ending with the file.

#include "core/dictation/audio_capture.h"

#include <expected>
#include <memory>
#include <string>

namespace kestrelon {

Result<std::unique_ptr<AudioCapture>, AudioOpenError>
open_wav_file_capture(const std::string& path);

} // namespace kestrelon
