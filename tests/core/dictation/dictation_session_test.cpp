#include "core/dictation/dictation_session.h"

#include "core/dictation/dictation_message.h"

#include <gtest/gtest.h>

#include <mutex>
#include <numeric>

namespace kestrelon {
namespace {

// Serves `samples` in reads, then ends (or, with `live`, waits for the stop
// like a microphone and hands `buffered` over on the drain).
class FakeCapture final : public AudioCapture {
public:
    FakeCapture(std::vector<std::int16_t> samples, std::vector<std::int16_t> buffered, bool live)
        : samples_(std::move(samples)), buffered_(std::move(buffered)), live_(live) {}

    Result<std::size_t> read(std::span<std::int16_t> into) override {
        std::size_t count = std::min(into.size(), samples_.size() - position_);
        std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(position_), count, into.begin());
        position_ += count;
        if (count == 0 && live_) {
            // Silence from a live microphone.
            std::fill(into.begin(), into.end(), 0);
            return into.size();
        }
        return count;
    }
    Result<std::vector<std::int16_t>> drain() override { return buffered_; }

private:
    std::vector<std::int16_t> samples_;
    std::vector<std::int16_t> buffered_;
    bool live_;
    std::size_t position_ = 0;
};

// Recognises a "word" for each non-zero sample it is fed: the sample's value.
class CountingEngine final : public SpeechEngine {
public:
    explicit CountingEngine(std::vector<std::int16_t>* heard) : heard_(heard) {}
    Status accept(std::span<const std::int16_t> samples) override {
        for (std::int16_t sample : samples)
            if (sample != 0)
                heard_->push_back(sample);
        return {};
    }
    Result<std::string> partial() override { return text(); }
    Result<std::string> finish() override { return text(); }

private:
    std::string text() const {
        std::string words;
        for (std::int16_t sample : *heard_)
            words += (words.empty() ? "" : " ") + std::to_string(sample);
        return words;
    }
    std::vector<std::int16_t>* heard_;
};

class FakeLoader final : public SpeechEngineLoader {
public:
    Status check() const override {
        if (missing_model)
            return fail("No speech model: /m/en-us is missing");
        return {};
    }
    Result<std::unique_ptr<SpeechEngine>> load() const override {
        if (load_error)
            return fail(*load_error);
        return std::make_unique<CountingEngine>(&heard);
    }
    bool missing_model = false;
    std::optional<std::string> load_error;
    mutable std::vector<std::int16_t> heard;
};

struct SessionOutcome {
    std::vector<std::string> lines;
    int status = 0;
};

SessionOutcome run(const FakeLoader& loader, AudioOpener open, const std::atomic<bool>& stop) {
    SessionOutcome result;
    DictationSessionParts parts{
        loader, std::move(open),
        [&result](const Json& message) { result.lines.push_back(message.dump()); }, nullptr};
    result.status = run_dictation_session(parts, stop);
    return result;
}

AudioOpener serving(std::vector<std::int16_t> samples, std::vector<std::int16_t> buffered = {},
                    bool live = false) {
    return [=]() -> Result<std::unique_ptr<AudioCapture>, AudioOpenError> {
        return std::make_unique<FakeCapture>(samples, buffered, live);
    };
}

// Zeros with the given words at chunk starts, `chunks` chunks long.
std::vector<std::int16_t> speech(std::initializer_list<std::int16_t> words, std::size_t chunks) {
    std::vector<std::int16_t> samples(chunks * kCaptureChunkSamples, 0);
    std::size_t at = 0;
    for (std::int16_t word : words) {
        samples[at] = word;
        at += samples.size() / words.size();
    }
    return samples;
}

TEST(DictationSession, ListeningPartialsFinalStoppedInOrder) {
    FakeLoader loader;
    std::atomic<bool> stop{false};
    // 20 chunks of 50 ms: an interim text every 200 ms.
    SessionOutcome result = run(loader, serving(speech({1, 2, 3, 4}, 20)), stop);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.lines, (std::vector<std::string>{
                                R"({"type":"status","state":"listening"})",
                                R"({"type":"partial","text":"1"})",
                                R"({"type":"partial","text":"1 2"})",
                                R"({"type":"partial","text":"1 2 3"})",
                                R"({"type":"partial","text":"1 2 3 4"})",
                                R"({"type":"final","text":"1 2 3 4"})",
                                R"({"type":"status","state":"stopped"})",
                            }));
}

TEST(DictationSession, AStopDrainsWhatTheServerStillBuffers) {
    FakeLoader loader;
    std::atomic<bool> stop{true};
    // Stopped before the first read: only the drained audio is recognised.
    SessionOutcome result = run(loader, serving({}, {0, 0, 9, 0}, true), stop);
    EXPECT_EQ(result.lines.back(), R"({"type":"status","state":"stopped"})");
    EXPECT_EQ(result.lines[result.lines.size() - 2], R"({"type":"final","text":"9"})");
    EXPECT_EQ(loader.heard, (std::vector<std::int16_t>{9}));
}

TEST(DictationSession, FailuresBeforeCaptureEndItWithTheirStatus) {
    std::atomic<bool> stop{false};
    FakeLoader no_model;
    no_model.missing_model = true;
    SessionOutcome missing = run(no_model, serving({1}), stop);
    EXPECT_EQ(missing.lines,
              (std::vector<std::string>{
                  R"({"type":"error","message":"No speech model: /m/en-us is missing"})",
                  R"({"type":"status","state":"unavailable"})",
              }));
    EXPECT_EQ(missing.status, 1);

    FakeLoader loader;
    auto refuse = [](bool denied, std::string text) {
        return [=]() -> Result<std::unique_ptr<AudioCapture>, AudioOpenError> {
            return std::unexpected(AudioOpenError{denied, text});
        };
    };
    SessionOutcome absent =
        run(loader, refuse(false, "No sound server for the microphone: Connection refused"), stop);
    EXPECT_EQ(
        absent.lines,
        (std::vector<std::string>{
            R"({"type":"error","message":"No sound server for the microphone: Connection refused"})",
            R"({"type":"status","state":"unavailable"})",
        }));
    SessionOutcome denied =
        run(loader, refuse(true, "Microphone access denied: Access denied"), stop);
    EXPECT_EQ(denied.lines, (std::vector<std::string>{R"({"type":"status","state":"denied"})"}));
}

TEST(DictationSession, AnEngineThatCannotLoadStopsTheCapture) {
    FakeLoader loader;
    loader.load_error = "the speech model could not be loaded from /m";
    std::atomic<bool> stop{false};
    // A live source never ends by itself: the session must stop it.
    SessionOutcome result = run(loader, serving({}, {}, true), stop);
    EXPECT_EQ(result.lines,
              (std::vector<std::string>{
                  R"({"type":"status","state":"listening"})",
                  R"({"type":"error","message":"the speech model could not be loaded from /m"})",
                  R"({"type":"status","state":"unavailable"})",
              }));
}

TEST(DictationSession, TheTapSeesEveryCapturedSampleInOrder) {
    FakeLoader loader;
    std::atomic<bool> stop{false};
    std::vector<std::int16_t> clip(3 * kCaptureChunkSamples + 17);
    std::iota(clip.begin(), clip.end(), std::int16_t{1});
    std::vector<std::int16_t> tapped;
    DictationSessionParts parts{loader, serving(clip), [](const Json&) {},
                                [&tapped](std::span<const std::int16_t> chunk) {
                                    tapped.insert(tapped.end(), chunk.begin(), chunk.end());
                                }};
    EXPECT_EQ(run_dictation_session(parts, stop), 0);
    EXPECT_EQ(tapped, clip);
}

} // namespace
} // namespace kestrelon
