#pragma once

// WAV files of 16 kHz mono signed 16-bit PCM, the one format the speech
// sidecar reads (test sources) and writes (for a command engine, and its
// recordings).

#include "core/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

// A canonical 44-byte header followed by the samples, little-endian.
std::string encode_wav(std::span<const std::int16_t> samples);

// Reads the samples of a RIFF/WAVE file; any chunk order, unknown chunks
// skipped. Fails, naming the fault, for anything but 16 kHz mono 16-bit PCM.
Result<std::vector<std::int16_t>> decode_wav(std::string_view bytes);

} // namespace kestrelon
