// kestrelon-stt: the speech-to-text sidecar. It captures the default
// microphone (or reads a WAV file), recognises one utterance and writes the
// `dictation:message` payloads as JSON lines on standard output. A line
// "stop" on standard input, its end, SIGINT or SIGTERM ask it to finish: it
// drains what the sound server still buffers, then writes the final text
// and `status stopped`. After a signal it does not wait for a recogniser
// program: the program is stopped at once and the capture ends with an
// error, so that a signal ends the sidecar within a moment. See
// core/dictation/speech_options.h for the options.

#include "app/stt/wav_file_capture.h"
#include "core/dictation/dictation_session.h"
#include "core/dictation/speech_options.h"
#include "core/dictation/wav_file.h"
#include "core/version.h"
#include "platform/posix/command_speech_engine.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/process_environment.h"
#include "platform/posix/recording_folder.h"
#include "platform/posix/unique_fd.h"
#include "platform/pulse/pulse_audio_capture.h"
#include "platform/sphinx/pocketsphinx_engine.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrelon {
namespace {

std::atomic<bool> stop_requested{false};
std::atomic<bool> signalled{false};

constexpr std::string_view kHelp =
    "Usage: kestrelon-stt [OPTION...]\n"
    "Kestrelon's speech-to-text sidecar: records the default microphone through the\n"
    "sound server (or reads a WAV file), recognises one utterance and writes the\n"
    "dictation messages as JSON lines on standard output. A line \"stop\" on standard\n"
    "input, its end, SIGINT or SIGTERM finish the utterance. The desktop app runs it\n"
    "for each capture.\n"
    "\n"
    "Options:\n"
    "  --engine builtin|command\n"
    "      The recogniser: PocketSphinx (the default) or a program of your own.\n"
    "  --program PROGRAM\n"
    "      The command engine's program; it gets a 16 kHz mono WAV file as its last\n"
    "      argument and prints the text.\n"
    "  --arg ARGUMENT\n"
    "      One argument for the program before the WAV file (repeat as needed).\n"
    "  --model FOLDER\n"
    "      The built-in recogniser's model (default: the system's English model).\n"
    "  --source FILE.wav\n"
    "      Reads this WAV file instead of the microphone.\n"
    "  --record FILE.wav\n"
    "      Also writes the captured audio to this WAV file.\n"
    "  --seconds N\n"
    "      Stops by itself after N seconds.\n"
    "  --check\n"
    "      Only prints {\"available\": ..., \"reason\": ...}: whether dictation can run.\n"
    "  -h, --help\n"
    "      Prints this help and exits.\n"
    "  --version\n"
    "      Prints the version and exits.\n"
    "\n"
    "Example:\n"
    "  kestrelon-stt --engine command --program whisper-cli --arg -m --arg ggml-base.en.bin\n";

extern "C" void request_stop_on_signal(int) {
    signalled = true;
    stop_requested = true;
}

void send_line(const Json& message) {
    std::string line = message.dump() + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

std::string temporary_directory() {
    return process_environment_directory("TMPDIR").value_or("/tmp");
}

std::unique_ptr<SpeechEngineLoader> engine_loader(const SpeechOptions& options) {
    if (options.engine == SpeechEngineKind::Command) {
        SpeechCommand command;
        command.program = options.program;
        command.arguments = options.arguments;
        command.temporary_directory = temporary_directory();
        if (auto path = process_environment("PATH"))
            command.search_path = *path;
        command.abandon = [] {
            return signalled.load();
        };
        return std::make_unique<CommandSpeechLoader>(std::move(command));
    }
    return std::make_unique<PocketSphinxLoader>(
        options.model.value_or(std::string(kSystemSpeechModel)));
}

// {"available": bool, "reason": text}: the engine, then the sound server.
int report_check(const SpeechOptions& options, const SpeechEngineLoader& loader) {
    std::string reason;
    if (Status ready = loader.check(); !ready)
        reason = ready.error();
    else if (!options.source)
        if (auto server = check_sound_server(); !server)
            reason = server.error().message;
    send_line(Json{{"available", reason.empty()}, {"reason", reason}});
    return 0;
}

// The microphone listens until asked to stop; a file ends by itself.
void watch_for_stop(const SpeechOptions& options) {
    std::signal(SIGINT, request_stop_on_signal);
    std::signal(SIGTERM, request_stop_on_signal);
    if (options.seconds) {
        std::thread([seconds = *options.seconds] {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            stop_requested = true;
        }).detach();
        return;
    }
    if (options.source)
        return;
    std::thread([] {
        std::string line;
        while (std::getline(std::cin, line) && line != "stop") {
        }
        stop_requested = true;
    }).detach();
}

Status write_file(const std::string& path, const std::string& bytes) {
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file || !write_all(file.get(), bytes) || file.close() != 0)
        return fail("Could not write " + path);
    return {};
}

int run(const std::vector<std::string>& arguments) {
    // Both arms are views: a "" arm would make the ternary a temporary string.
    const std::string_view only =
        arguments.size() == 1 ? std::string_view(arguments.front()) : std::string_view();
    if (only == "--help" || only == "-h") {
        std::fputs(std::string(kHelp).c_str(), stdout);
        return 0;
    }
    if (only == "--version") {
        std::printf("kestrelon-stt %s\n", std::string(kVersion).c_str());
        return 0;
    }
    auto options = parse_speech_arguments(arguments);
    if (!options) {
        std::fprintf(stderr, "kestrelon-stt: %s\n", options.error().c_str());
        return 2;
    }
    // Recordings a killed or crashed sidecar left for its recogniser program.
    if (Status swept = remove_abandoned_recordings(temporary_directory()); !swept)
        std::fprintf(stderr, "kestrelon-stt: %s\n", swept.error().c_str());
    auto loader = engine_loader(*options);
    if (options->check)
        return report_check(*options, *loader);

    watch_for_stop(*options);
    std::vector<std::int16_t> recording;
    DictationSessionParts parts{
        *loader,
        [&options]() -> Result<std::unique_ptr<AudioCapture>, AudioOpenError> {
            if (options->source)
                return open_wav_file_capture(*options->source);
            return open_pulse_capture();
        },
        send_line,
        nullptr,
    };
    if (options->record)
        parts.tap = [&recording](std::span<const std::int16_t> chunk) {
            recording.insert(recording.end(), chunk.begin(), chunk.end());
        };
    int status = run_dictation_session(parts, stop_requested);
    if (options->record) {
        if (Status written = write_file(*options->record, encode_wav(recording)); !written) {
            std::fprintf(stderr, "kestrelon-stt: %s\n", written.error().c_str());
            return 1;
        }
    }
    return status;
}

} // namespace
} // namespace kestrelon

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const int status = kestrelon::run(arguments);
    // Standard input's reader thread may still wait for a line: leave
    // without waiting for it, once what was printed is out.
    std::fflush(stdout);
    std::_Exit(status);
}
