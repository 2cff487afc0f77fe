#pragma once

// The recogniser a user brings: a program named in the settings (for example
// a whisper.cpp build with a model the user downloaded). The utterance is
// written to a WAV file in a private folder (recording_folder.h), the program
// runs with its arguments and that file's path, and what it prints on
// standard output is the text. It gives no interim text. The program and
// whatever it starts end with the run: their process group is killed when
// the program ends, at the deadline and when the run is abandoned, and the
// program is killed when this process dies. The file is removed on every
// path; one left by a crash goes at the next start.

#include "core/dictation/speech_engine.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrelon {

struct SpeechCommand {
    std::string program;
    std::vector<std::string> arguments;
    // The program's PATH lookup; nullopt for the default search path.
    std::optional<std::string> search_path;
    // The temporary folder that holds the private recording folder.
    std::string temporary_directory = "/tmp";
    // A program still running this long after the utterance ends is killed.
    std::chrono::milliseconds deadline{60000};
    // Asked while the program runs; true stops it at once (the sidecar was
    // told to end).
    std::function<bool()> abandon;
};

class CommandSpeechLoader final : public SpeechEngineLoader {
public:
    explicit CommandSpeechLoader(SpeechCommand command) : command_(std::move(command)) {}
    Status check() const override;
    Result<std::unique_ptr<SpeechEngine>> load() const override;

private:
    SpeechCommand command_;
};

// The program's output as one line of text: white space runs (line breaks
// included) become one space, and the ends are trimmed.
std::string transcript_text(std::string_view printed);

} // namespace kestrelon
