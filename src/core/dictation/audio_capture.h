#pragma once

// Where the speech sidecar's audio comes from: the default microphone
// through the sound server, or a WAV file in tests. Samples are 16 kHz mono
// signed 16-bit.

#include "core/result.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kestrelon {

class AudioCapture {
public:
    virtual ~AudioCapture() = default;
    // Blocks until `into` is full or the source ends; returns how many
    // samples were written, 0 at the source's end.
    virtual Result<std::size_t> read(std::span<std::int16_t> into) = 0;
    // After a stop: the samples captured before it that the server still
    // buffers, so that the last words are not cut off.
    virtual Result<std::vector<std::int16_t>> drain() = 0;
};

struct AudioOpenError {
    // The sound server refused access (as opposed to being absent or broken).
    bool denied = false;
    std::string message;
};

using AudioOpener = std::function<Result<std::unique_ptr<AudioCapture>, AudioOpenError>()>;

} // namespace kestrelon
