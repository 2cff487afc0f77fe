#pragma once

// The built-in recogniser: PocketSphinx with the system's US English model
// (Debian's pocketsphinx-en-us). Only the first, forward pass runs, so the
// text is ready almost as soon as the last audio is in.
//
// FIXME: the model's dictionary is not extended with programming words:
// adding words (ps_add_word) to the binary trie language model of
// sphinxbase 0.8+5prealpha makes lm_trie_score read past its unigram table
// (a crash) as soon as an added word is in the history.

#include "core/dictation/speech_engine.h"

#include <string>
#include <string_view>
#include <utility>

namespace kestrelon {

inline constexpr std::string_view kSystemSpeechModel = "/usr/share/pocketsphinx/model/en-us";

class PocketSphinxLoader final : public SpeechEngineLoader {
public:
    // `model` holds the acoustic model folder "en-us", "en-us.lm.bin" and
    // "cmudict-en-us.dict".
    explicit PocketSphinxLoader(std::string model) : model_(std::move(model)) {}

    Status check() const override;
    Result<std::unique_ptr<SpeechEngine>> load() const override;

private:
    std::string model_;
};

} // namespace kestrelon
