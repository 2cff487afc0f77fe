#include "app/desktop/microphone_test_run.h"

#include "core/dictation/microphone_test.h"
#include "platform/gtk/sidecar_process.h"
#include "platform/posix/unique_fd.h"

#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kestrelon {
namespace {

// A fresh, empty file for the microphone test's recording.
Result<std::string> recording_file() {
    std::string name = std::string(g_get_tmp_dir()) + "/kestrelon-microphone-XXXXXX.wav";
    UniqueFd fd(::mkstemps(name.data(), 4));
    if (!fd)
        return fail(std::string("Could not create a file for the recording: ") +
                    std::strerror(errno));
    return name;
}

// The file's bytes (none when it cannot be read); the file is removed.
std::string take_file(const std::string& path) {
    gchar* contents = nullptr;
    gsize length = 0;
    std::string bytes;
    if (g_file_get_contents(path.c_str(), &contents, &length, nullptr))
        bytes.assign(contents, length);
    g_free(contents);
    ::unlink(path.c_str());
    return bytes;
}

} // namespace

void run_microphone_test(Backend& backend, BridgeAnswer answer) {
    auto sidecar = speech_sidecar_path();
    if (!sidecar)
        return answer(fail(sidecar.error()));
    auto options = backend.speech_options();
    if (!options)
        return answer(fail(options.error()));
    auto recording = recording_file();
    if (!recording)
        return answer(fail(recording.error()));
    run_sidecar(*sidecar, microphone_test_arguments(*options, *recording),
                [answer, recording = *recording](Result<SidecarOutput> output) {
                    std::string bytes = take_file(recording);
                    if (!output)
                        return answer(fail(output.error()));
                    answer(microphone_test_result(output->stdout_text, bytes));
                });
}

} // namespace kestrelon
