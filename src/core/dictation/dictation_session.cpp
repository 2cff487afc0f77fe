#include "core/dictation/dictation_session.h"

#include "core/dictation/dictation_message.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kestrelon {
namespace {

// Interim text is asked for after this much new audio; asking after every
// chunk costs the recogniser more than the page gains.
constexpr std::size_t kPartialEverySamples = kSpeechSampleRate / 5;

using Chunk = std::vector<std::int16_t>;

// The chunks between the capture thread and the engine, unbounded: capture
// must never wait for a slow engine.
class ChunkQueue {
public:
    void push(Chunk chunk) {
        std::lock_guard lock(mutex_);
        chunks_.push_back(std::move(chunk));
        ready_.notify_one();
    }
    void close(std::optional<std::string> error) {
        std::lock_guard lock(mutex_);
        closed_ = true;
        error_ = std::move(error);
        ready_.notify_one();
    }
    // The next chunk, or nullopt once the queue is closed and empty.
    std::optional<Chunk> pop() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return closed_ || !chunks_.empty(); });
        if (chunks_.empty())
            return std::nullopt;
        Chunk chunk = std::move(chunks_.front());
        chunks_.pop_front();
        return chunk;
    }
    std::optional<std::string> error() {
        std::lock_guard lock(mutex_);
        return error_;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Chunk> chunks_;
    bool closed_ = false;
    std::optional<std::string> error_;
};

void deliver(const DictationSessionParts& parts, ChunkQueue& queue, Chunk chunk) {
    if (chunk.empty())
        return;
    if (parts.tap)
        parts.tap(chunk);
    queue.push(std::move(chunk));
}

// The capture thread's loop: read until told to stop or the source ends,
// then drain what the server still holds.
void capture(const DictationSessionParts& parts, AudioCapture& audio,
             const std::function<bool()>& stopping, ChunkQueue& queue) {
    while (!stopping()) {
        Chunk chunk(kCaptureChunkSamples);
        auto count = audio.read(chunk);
        if (!count)
            return queue.close("Audio capture failed: " + count.error());
        if (*count == 0)
            return queue.close(std::nullopt);
        chunk.resize(*count);
        deliver(parts, queue, std::move(chunk));
    }
    auto rest = audio.drain();
    if (!rest)
        return queue.close("Audio capture failed: " + rest.error());
    deliver(parts, queue, std::move(*rest));
    queue.close(std::nullopt);
}

// Feeds the queue to the engine until it closes; returns the final text.
Result<std::string> recognise(const DictationSessionParts& parts, SpeechEngine& engine,
                              ChunkQueue& queue) {
    std::string interim;
    std::size_t since_partial = 0;
    while (auto chunk = queue.pop()) {
        TRY(engine.accept(*chunk));
        since_partial += chunk->size();
        if (since_partial < kPartialEverySamples)
            continue;
        since_partial = 0;
        std::string text = TRY(engine.partial());
        if (!text.empty() && text != interim) {
            interim = text;
            parts.send(partial_message(interim));
        }
    }
    return engine.finish();
}

// Waits for the queue's end without recognising (the engine failed).
void discard(ChunkQueue& queue) {
    while (queue.pop()) {
    }
}

int end_unavailable(const DictationSessionParts& parts, std::string_view reason) {
    parts.send(error_message(reason));
    parts.send(status_message(DictationStatus::Unavailable));
    return 1;
}

} // namespace

int run_dictation_session(const DictationSessionParts& parts, const std::atomic<bool>& stop) {
    if (Status ready = parts.engine.check(); !ready)
        return end_unavailable(parts, ready.error());
    auto audio = parts.open_audio();
    if (!audio) {
        if (audio.error().denied) {
            parts.send(status_message(DictationStatus::Denied));
            return 1;
        }
        return end_unavailable(parts, audio.error().message);
    }
    parts.send(status_message(DictationStatus::Listening));

    // Capture ends on the caller's stop, or at once when the engine fails
    // and no more audio is wanted.
    std::atomic<bool> engine_failed{false};
    std::function<bool()> stopping = [&] {
        return stop.load() || engine_failed.load();
    };
    ChunkQueue queue;
    // A standard thread, not a platform call: the overlap of capture and
    // recognition is this pipeline's own rule (no audio may be lost while the
    // model loads), and the audio source and engine it drives are injected, so
    // the tests run the real pipeline over fakes.
    std::thread capture_thread([&] { capture(parts, **audio, stopping, queue); });

    auto engine = parts.engine.load();
    Result<std::string> text =
        engine ? recognise(parts, **engine, queue) : Result<std::string>(fail(engine.error()));
    if (!text) {
        engine_failed = true;
        discard(queue);
    }
    capture_thread.join();
    int exit_status = 0;
    if (auto error = queue.error()) {
        parts.send(error_message(*error));
        exit_status = 1;
    }
    if (!engine)
        return end_unavailable(parts, engine.error());
    if (!text) {
        // No final: the page keeps the interim text as the utterance.
        parts.send(error_message("Speech recognition failed: " + text.error()));
        parts.send(status_message(DictationStatus::Stopped));
        return 1;
    }
    parts.send(final_message(*text));
    parts.send(status_message(DictationStatus::Stopped));
    return exit_status;
}

} // namespace kestrelon
