#include "platform/sphinx/pocketsphinx_engine.h"

#include <pocketsphinx.h>

#include <filesystem>

namespace kestrelon {
namespace {

struct ModelFiles {
    std::string acoustic;
    std::string language;
    std::string dictionary;
};

ModelFiles model_files(const std::string& folder) {
    return {folder + "/en-us", folder + "/en-us.lm.bin", folder + "/cmudict-en-us.dict"};
}

class PocketSphinxEngine final : public SpeechEngine {
public:
    explicit PocketSphinxEngine(ps_decoder_t* decoder) : decoder_(decoder) {}
    ~PocketSphinxEngine() override { ps_free(decoder_); }
    PocketSphinxEngine(const PocketSphinxEngine&) = delete;
    PocketSphinxEngine& operator=(const PocketSphinxEngine&) = delete;

    Status start() {
        if (ps_start_utt(decoder_) < 0)
            return fail("the recogniser could not start an utterance");
        return {};
    }

    Status accept(std::span<const std::int16_t> samples) override {
        if (ps_process_raw(decoder_, samples.data(), samples.size(), FALSE, FALSE) < 0)
            return fail("the recogniser rejected the audio");
        return {};
    }

    Result<std::string> partial() override { return hypothesis(); }

    Result<std::string> finish() override {
        if (ps_end_utt(decoder_) < 0)
            return fail("the recogniser could not end the utterance");
        return hypothesis();
    }

private:
    std::string hypothesis() {
        std::int32_t score = 0;
        const char* text = ps_get_hyp(decoder_, &score);
        return text ? text : "";
    }

    ps_decoder_t* decoder_;
};

} // namespace

Status PocketSphinxLoader::check() const {
    ModelFiles files = model_files(model_);
    std::error_code error;
    for (const std::string& path : {files.acoustic, files.language, files.dictionary})
        if (!std::filesystem::exists(path, error))
            return fail("No speech model: " + path + " is missing (install pocketsphinx-en-us)");
    return {};
}

Result<std::unique_ptr<SpeechEngine>> PocketSphinxLoader::load() const {
    TRY(check());
    ModelFiles files = model_files(model_);
    // The forward tree pass alone: the flat second pass re-decodes the whole
    // utterance at its end, which would hold the final text back for about a
    // second per five seconds of speech.
    cmd_ln_t* config =
        cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", files.acoustic.c_str(), "-lm",
                    files.language.c_str(), "-dict", files.dictionary.c_str(), "-fwdflat", "no",
                    "-bestpath", "no", "-logfn", "/dev/null", nullptr);
    if (!config)
        return fail("the recogniser's configuration was refused");
    ps_decoder_t* decoder = ps_init(config);
    cmd_ln_free_r(config);
    if (!decoder)
        return fail("the speech model could not be loaded from " + model_);
    auto engine = std::make_unique<PocketSphinxEngine>(decoder);
    TRY(engine->start());
    return engine;
}

} // namespace kestrelon
