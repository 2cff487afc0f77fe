#include "app/stt/wav_file_capture.h"

#include "core/dictation/speech_engine.h"
#include "core/dictation/wav_file.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrelon {
namespace {

// Longer than any utterance; a source longer than this is refused rather
// than held in memory while the recogniser catches up.
constexpr std::uint64_t kLongestSourceSeconds = 10 * 60;
constexpr std::uint64_t kLongestSourceBytes = kLongestSourceSeconds * kSpeechSampleRate * 2;

Result<std::string> read_at(int fd, std::uint64_t offset, std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        ssize_t read =
            ::pread(fd, bytes.data() + got, count - got, static_cast<off_t>(offset + got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return fail(system_error(errno));
        if (read == 0)
            break;
        got += static_cast<std::size_t>(read);
    }
    bytes.resize(got);
    return bytes;
}

// Serves the samples piece by piece from the file, as fast as it is read.
class WavFileCapture final : public AudioCapture {
public:
    WavFileCapture(UniqueFd file, WavSamples samples)
        : file_(std::move(file)), position_(samples.offset), end_(samples.offset + samples.size) {}

    Result<std::size_t> read(std::span<std::int16_t> into) override {
        std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), (end_ - position_) / 2));
        std::string bytes = TRY(read_at(file_.get(), position_, want * 2));
        std::vector<std::int16_t> samples = samples_from_bytes(bytes);
        std::copy(samples.begin(), samples.end(), into.begin());
        position_ += samples.size() * 2;
        return samples.size();
    }

    Result<std::vector<std::int16_t>> drain() override { return std::vector<std::int16_t>(); }

private:
    UniqueFd file_;
    std::uint64_t position_;
    std::uint64_t end_;
};

std::unexpected<AudioOpenError> refuse(std::string message) {
    return std::unexpected(AudioOpenError{false, std::move(message)});
}

} // namespace

Result<std::unique_ptr<AudioCapture>, AudioOpenError>
open_wav_file_capture(const std::string& path) {
    // Opening never blocks, so a FIFO in the file's place cannot hang us.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file)
        return refuse("Could not open the audio file " + path + ": " + system_error(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return refuse("Could not open the audio file " + path + ": " + system_error(errno));
    if (!S_ISREG(info.st_mode))
        return refuse(path + ": not a regular file");
    WavReader reader = [fd = file.get()](std::uint64_t offset, std::size_t count) {
        return read_at(fd, offset, count);
    };
    auto samples = find_wav_samples(static_cast<std::uint64_t>(info.st_size), reader);
    if (!samples)
        return refuse(path + ": " + samples.error());
    if (samples->size > kLongestSourceBytes)
        return refuse(path + ": longer than " + std::to_string(kLongestSourceSeconds / 60) +
                      " minutes of audio");
    return std::make_unique<WavFileCapture>(std::move(file), *samples);
}

} // namespace kestrelon
