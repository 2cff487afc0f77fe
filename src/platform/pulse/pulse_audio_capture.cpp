#include "platform/pulse/pulse_audio_capture.h"

#include "core/dictation/speech_engine.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/simple.h>

#include <algorithm>
#include <string>

namespace kestrelon {
namespace {

constexpr const char* kClientName = "Kestrelon";
constexpr std::size_t kBytesPerSecond = kSpeechSampleRate * 2;
// The most a drain reads: more than any server buffers for a record stream.
constexpr std::size_t kDrainLimitBytes = kBytesPerSecond * 2;

AudioOpenError open_error(int code) {
    bool denied = code == PA_ERR_ACCESS || code == PA_ERR_AUTHKEY;
    return AudioOpenError{denied, std::string(denied ? "Microphone access denied: "
                                                     : "No sound server for the microphone: ") +
                                      pa_strerror(code)};
}

class PulseAudioCapture final : public AudioCapture {
public:
    explicit PulseAudioCapture(pa_simple* stream) : stream_(stream) {}
    ~PulseAudioCapture() override { pa_simple_free(stream_); }
    PulseAudioCapture(const PulseAudioCapture&) = delete;
    PulseAudioCapture& operator=(const PulseAudioCapture&) = delete;

    Result<std::size_t> read(std::span<std::int16_t> into) override {
        int error = 0;
        if (pa_simple_read(stream_, into.data(), into.size_bytes(), &error) < 0)
            return fail(pa_strerror(error));
        return into.size();
    }

    // The stream's latency is what was captured but not yet read (plus the
    // source's own small delay): reading that much returns everything up to
    // the moment of the stop.
    Result<std::vector<std::int16_t>> drain() override {
        int error = 0;
        pa_usec_t latency = pa_simple_get_latency(stream_, &error);
        if (latency == static_cast<pa_usec_t>(-1))
            return fail(pa_strerror(error));
        std::size_t bytes =
            std::min<std::size_t>(latency * kBytesPerSecond / 1'000'000, kDrainLimitBytes);
        std::vector<std::int16_t> samples(bytes / 2);
        if (samples.empty())
            return samples;
        if (pa_simple_read(stream_, samples.data(), samples.size() * 2, &error) < 0)
            return fail(pa_strerror(error));
        return samples;
    }

private:
    pa_simple* stream_;
};

} // namespace

Result<std::unique_ptr<AudioCapture>, AudioOpenError> open_pulse_capture() {
    pa_sample_spec spec{PA_SAMPLE_S16LE, kSpeechSampleRate, 1};
    // Small fragments: a read returns every 50 ms, so a stop is seen quickly
    // and little is left to drain.
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(kBytesPerSecond / 20);
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, kClientName, PA_STREAM_RECORD, nullptr, "Dictation",
                                      &spec, nullptr, &attributes, &error);
    if (!stream)
        return std::unexpected(open_error(error));
    return std::make_unique<PulseAudioCapture>(stream);
}

Result<void, AudioOpenError> check_sound_server() {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), kClientName);
    int failure = 0;
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        failure = pa_context_errno(context);
    } else {
        for (;;) {
            pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY)
                break;
            if (!PA_CONTEXT_IS_GOOD(state)) {
                failure = pa_context_errno(context);
                break;
            }
            if (pa_mainloop_iterate(loop, 1, nullptr) < 0) {
                failure = PA_ERR_INTERNAL;
                break;
            }
        }
    }
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    if (failure != 0)
        return std::unexpected(open_error(failure));
    return {};
}

} // namespace kestrelon
