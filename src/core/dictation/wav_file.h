#pragma once

// WAV files of 16 kHz mono signed 16-bit PCM, the one format the speech
// sidecar reads (test sources) and writes (for a command engine, and its
// recordings).

#include "core/result.h"

#include <cstdint>
#include <functional>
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

// Where the samples of a WAV file lie, for reading them piece by piece: the
// data chunk's offset and its length in bytes (a truncated last chunk keeps
// what the file holds).
struct WavSamples {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// Up to `count` bytes of the file from `offset`; fewer at its end.
using WavReader = std::function<Result<std::string>(std::uint64_t offset, std::size_t count)>;

// Finds the samples of a `file_size`-byte WAV file by reading only its chunk
// headers, by the rules of decode_wav and with its error texts.
Result<WavSamples> find_wav_samples(std::uint64_t file_size, const WavReader& read);

// Little-endian sample bytes as samples; an odd last byte is dropped.
std::vector<std::int16_t> samples_from_bytes(std::string_view bytes);

} // namespace kestrelon
