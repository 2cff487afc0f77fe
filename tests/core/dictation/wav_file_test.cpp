#include "core/dictation/wav_file.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

std::string header_with(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    std::string wav = encode_wav(std::vector<std::int16_t>{1, 2});
    wav[22] = static_cast<char>(channels);
    for (int i = 0; i < 4; ++i)
        wav[24 + static_cast<std::size_t>(i)] = static_cast<char>((rate >> (8 * i)) & 0xff);
    wav[34] = static_cast<char>(bits);
    return wav;
}

TEST(WavFile, RoundTripsSamples) {
    std::vector<std::int16_t> samples{0, 1, -1, 32767, -32768, 1234};
    std::string wav = encode_wav(samples);
    EXPECT_EQ(wav.size(), 44 + 2 * samples.size());
    auto decoded = decode_wav(wav);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, samples);
}

TEST(WavFile, SkipsUnknownChunksIncludingOddSizedOnes) {
    std::string wav = encode_wav(std::vector<std::int16_t>{7, -7});
    // A 3-byte "LIST" chunk (plus its pad byte) between "fmt " and "data".
    std::string list = std::string("LIST") + std::string("\x03\x00\x00\x00", 4) + "abc" + '\0';
    wav.insert(36, list);
    auto decoded = decode_wav(wav);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, (std::vector<std::int16_t>{7, -7}));
}

TEST(WavFile, RefusesOtherFormatsNamingTheFault) {
    struct Case {
        const char* desc;
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"not RIFF", "hello world, not audio", "not a WAV file"},
        {"stereo", header_with(2, 16000, 16), "2 channels, expected mono"},
        {"44.1 kHz", header_with(1, 44100, 16), "44100 Hz, expected 16000 Hz"},
        {"8-bit", header_with(1, 16000, 8), "8-bit samples, expected 16-bit"},
        {"no data chunk", encode_wav({}).substr(0, 36), "WAV file without a data chunk"},
    };
    for (const Case& c : cases) {
        auto decoded = decode_wav(c.bytes);
        ASSERT_FALSE(decoded) << c.desc;
        EXPECT_EQ(decoded.error(), c.error) << c.desc;
    }
}

TEST(WavFile, KeepsTheSamplesOfATruncatedDataChunk) {
    std::string wav = encode_wav(std::vector<std::int16_t>{5, 6, 7});
    auto decoded = decode_wav(wav.substr(0, wav.size() - 2));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, (std::vector<std::int16_t>{5, 6}));
}

// A large file is located by its chunk headers alone: the samples are read
// later, piece by piece, never all at once.
TEST(WavFile, FindsTheSamplesOfALargeFileReadingOnlyItsHeaders) {
    std::string header = encode_wav({}).substr(0, 36);
    std::string list = std::string("LIST") + std::string("\x03\x00\x00\x00", 4) + "abc" + '\0';
    const std::uint32_t data_bytes = 600u << 20;
    std::string data_header = "data";
    for (int shift = 0; shift < 32; shift += 8)
        data_header.push_back(static_cast<char>((data_bytes >> shift) & 0xff));
    std::string head = header + list + data_header;
    const std::uint64_t file_size = head.size() + data_bytes;
    std::size_t bytes_read = 0;
    WavReader read = [&](std::uint64_t offset, std::size_t count) -> Result<std::string> {
        bytes_read += count;
        return offset >= head.size() ? std::string(count, '\0') : head.substr(offset, count);
    };
    auto found = find_wav_samples(file_size, read);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->offset, head.size());
    EXPECT_EQ(found->size, data_bytes);
    EXPECT_LT(bytes_read, 100u);
}

} // namespace
} // namespace kestrelon
