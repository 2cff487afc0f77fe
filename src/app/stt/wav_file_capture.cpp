#include "app/stt/wav_file_capture.h"

#include "core/dictation/wav_file.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace kestrelon {
namespace {

class WavFileCapture final : public AudioCapture {
public:
    explicit WavFileCapture(std::vector<std::int16_t> samples) : samples_(std::move(samples)) {}

    Result<std::size_t> read(std::span<std::int16_t> into) override {
        std::size_t count = std::min(into.size(), samples_.size() - position_);
        std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(position_), count, into.begin());
        position_ += count;
        return count;
    }

    Result<std::vector<std::int16_t>> drain() override { return std::vector<std::int16_t>(); }

private:
    std::vector<std::int16_t> samples_;
    std::size_t position_ = 0;
};

} // namespace

Result<std::unique_ptr<AudioCapture>, AudioOpenError>
open_wav_file_capture(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::unexpected(AudioOpenError{false, "Could not open the audio file " + path});
    std::ostringstream bytes;
    bytes << file.rdbuf();
    auto samples = decode_wav(bytes.str());
    if (!samples)
        return std::unexpected(AudioOpenError{false, path + ": " + samples.error()});
    return std::make_unique<WavFileCapture>(std::move(*samples));
}

} // namespace kestrelon
