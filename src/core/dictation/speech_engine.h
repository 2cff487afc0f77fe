#pragma once

// A speech recogniser behind the speech sidecar: it is fed 16 kHz mono
// signed 16-bit samples of one utterance as they are captured and gives the
// interim text on request and the final text at the end.
//
//     auto engine = TRY(loader.load());        // may take a second or two
//     TRY(engine->accept(chunk));              // as audio arrives
//     std::string interim = TRY(engine->partial());
//     std::string text = TRY(engine->finish()); // after the last chunk

#include "core/result.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kestrelon {

inline constexpr int kSpeechSampleRate = 16000;

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    virtual Status accept(std::span<const std::int16_t> samples) = 0;
    // The interim text of everything accepted so far; empty when the engine
    // gives none before the end.
    virtual Result<std::string> partial() = 0;
    // Ends the utterance and returns its text.
    virtual Result<std::string> finish() = 0;
};

class SpeechEngineLoader {
public:
    virtual ~SpeechEngineLoader() = default;
    // A quick look at whether the engine can load at all (its model files or
    // its program are there); the error says what is missing.
    virtual Status check() const = 0;
    // Loads the engine; slow for a model-based recogniser.
    virtual Result<std::unique_ptr<SpeechEngine>> load() const = 0;
};

} // namespace kestrelon
