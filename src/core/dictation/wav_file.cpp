#include "core/dictation/wav_file.h"

#include "core/dictation/speech_engine.h"

#include <algorithm>
#include <optional>

namespace kestrelon {
namespace {

void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
}

void put_u16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>(value >> 8));
}

std::uint32_t get_u32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::uint16_t get_u16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

struct Format {
    std::uint16_t encoding = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
};

Status check_format(const Format& format) {
    if (format.encoding != 1)
        return fail("not PCM audio (format " + std::to_string(format.encoding) + ")");
    if (format.channels != 1)
        return fail(std::to_string(format.channels) + " channels, expected mono");
    if (format.rate != static_cast<std::uint32_t>(kSpeechSampleRate))
        return fail(std::to_string(format.rate) + " Hz, expected 16000 Hz");
    if (format.bits != 16)
        return fail(std::to_string(format.bits) + "-bit samples, expected 16-bit");
    return {};
}

} // namespace

std::string encode_wav(std::span<const std::int16_t> samples) {
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + data_bytes);
    out += "RIFF";
    put_u32(out, 36 + data_bytes);
    out += "WAVEfmt ";
    put_u32(out, 16);
    put_u16(out, 1);
    put_u16(out, 1);
    put_u32(out, kSpeechSampleRate);
    put_u32(out, kSpeechSampleRate * 2);
    put_u16(out, 2);
    put_u16(out, 16);
    out += "data";
    put_u32(out, data_bytes);
    for (std::int16_t sample : samples)
        put_u16(out, static_cast<std::uint16_t>(sample));
    return out;
}

std::vector<std::int16_t> samples_from_bytes(std::string_view bytes) {
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(get_u16(bytes, 2 * i));
    return samples;
}

Result<WavSamples> find_wav_samples(std::uint64_t file_size, const WavReader& read) {
    std::string header = TRY(read(0, 12));
    if (header.size() < 12 || header.substr(0, 4) != "RIFF" || header.substr(8, 4) != "WAVE")
        return fail("not a WAV file");
    std::optional<Format> format;
    std::uint64_t at = 12;
    while (at + 8 <= file_size) {
        std::string chunk = TRY(read(at, 8));
        if (chunk.size() < 8)
            break;
        std::string_view id = std::string_view(chunk).substr(0, 4);
        std::uint64_t size = get_u32(chunk, 4);
        std::uint64_t body = at + 8;
        // A truncated last chunk keeps what it has (recorders that were cut off).
        std::uint64_t available = std::min(size, file_size - body);
        if (id == "fmt ") {
            std::string fields = available < 16 ? std::string() : TRY(read(body, 16));
            if (fields.size() < 16)
                return fail("WAV format chunk too short");
            format = Format{get_u16(fields, 0), get_u16(fields, 2), get_u32(fields, 4),
                            get_u16(fields, 14)};
        } else if (id == "data") {
            if (!format)
                return fail("WAV data before its format chunk");
            TRY(check_format(*format));
            return WavSamples{body, available};
        }
        // Chunks are padded to an even length.
        at = body + size + (size & 1);
    }
    return fail("WAV file without a data chunk");
}

Result<std::vector<std::int16_t>> decode_wav(std::string_view bytes) {
    WavReader read = [bytes](std::uint64_t offset, std::size_t count) -> Result<std::string> {
        if (offset >= bytes.size())
            return std::string();
        return std::string(bytes.substr(offset, count));
    };
    WavSamples where = TRY(find_wav_samples(bytes.size(), read));
    return samples_from_bytes(bytes.substr(where.offset, where.size));
}

} // namespace kestrelon
