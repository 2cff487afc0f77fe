#include "platform/posix/command_speech_engine.h"

#include "core/dictation/wav_file.h"
#include "platform/posix/posix_process_launcher.h"
#include "platform/posix/recording_folder.h"

namespace kestrelon {
namespace {

// The first line of a failing program's complaint, for the error text.
std::string first_line(std::string_view text) {
    std::string line = transcript_text(text.substr(0, text.find('\n')));
    return line.empty() ? "no message" : line;
}

class CommandSpeechEngine final : public SpeechEngine {
public:
    explicit CommandSpeechEngine(SpeechCommand command) : command_(std::move(command)) {}

    Status accept(std::span<const std::int16_t> samples) override {
        samples_.insert(samples_.end(), samples.begin(), samples.end());
        return {};
    }

    Result<std::string> partial() override { return std::string(); }

    Result<std::string> finish() override {
        HeldRecording wav =
            TRY(HeldRecording::create(command_.temporary_directory, encode_wav(samples_)));
        ProcessRequest request;
        request.program = command_.program;
        request.arguments = command_.arguments;
        request.arguments.push_back(wav.path());
        request.search_path = command_.search_path;
        request.deadline = command_.deadline;
        request.poll_interval = std::chrono::milliseconds(20);
        // Nothing the program starts may outlive this call, or this process.
        ProgramControl control{
            .end_group_at_exit = true, .end_with_parent = true, .abandon = command_.abandon};
        const FinishedProcess finished =
            TRY(with_context(run_program(request, control),
                             "The speech recognition command " + command_.program + " failed"));
        if (finished.exit_code != 0)
            return fail("The speech recognition command " + command_.program +
                        " failed (exit code " + std::to_string(finished.exit_code) +
                        "): " + first_line(finished.standard_error));
        return transcript_text(finished.standard_output);
    }

private:
    SpeechCommand command_;
    std::vector<std::int16_t> samples_;
};

} // namespace

std::string transcript_text(std::string_view printed) {
    std::string text;
    bool gap = false;
    for (char c : printed) {
        bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
        if (space) {
            gap = !text.empty();
            continue;
        }
        if (gap)
            text.push_back(' ');
        gap = false;
        text.push_back(c);
    }
    return text;
}

Status CommandSpeechLoader::check() const {
    if (command_.program.empty())
        return fail("The speech recognition command has no program set");
    ProcessRequest request;
    request.program = command_.program;
    request.search_path = command_.search_path;
    if (!resolve_program(request))
        return fail("The speech recognition command was not found: " + command_.program);
    return {};
}

Result<std::unique_ptr<SpeechEngine>> CommandSpeechLoader::load() const {
    TRY(check());
    return std::make_unique<CommandSpeechEngine>(command_);
}

} // namespace kestrelon
