#pragma once

// The backend's dictation service behind `dictation_capability`,
// `start_dictation` and `stop_dictation`: it runs the speech sidecar for one
// capture at a time and passes each JSON line the sidecar writes on to the
// page as a `dictation:message` event.
//
// Whether dictation can run at all (the sidecar, a model or the configured
// program, a sound server) is checked once, on a thread of its own started
// with the service, and cached; the reason for a "no" is logged once.
// A sidecar that ends without having reported the end of its capture (it
// crashed or was killed mid-utterance) ends with an `error` and
// `status stopped`, so that the page answers its pending stop with what was
// recognised so far.
//
// The commands run on the shell's main thread; the sidecar's lines arrive on
// its reader thread. Neither waits for the other: the service's lock is held
// only to read or swap its state, and `emit` must only hand the payload over
// (the desktop shell posts it to the main thread).

#include "core/dictation/dictation_message.h"
#include "core/dictation/sidecar_check.h"
#include "core/dictation/speech_options.h"
#include "core/dictation/speech_sidecar.h"
#include "core/json.h"
#include "core/log_sink.h"
#include "core/result.h"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>

namespace kestrelon {

struct DictationServiceParts {
    std::shared_ptr<SpeechSidecarLauncher> launcher;
    // Runs once: at construction, off the calling thread, or, without
    // `check_at_start`, at the first capability() on the caller's thread (a
    // one-shot command-line run that may never ask).
    std::function<DictationCapability()> check_capability;
    bool check_at_start = true;
    // The engine choice from the settings, read at each start.
    std::function<Result<SpeechOptions>()> options;
    // Delivers one `dictation:message` payload to the page.
    std::function<void(const Json& payload)> emit;
    LogSink* log = nullptr;
};

class DictationService {
public:
    explicit DictationService(DictationServiceParts parts);
    ~DictationService();
    DictationService(const DictationService&) = delete;
    DictationService& operator=(const DictationService&) = delete;

    // The cached answer of the start-up check (waits for the check only if
    // it has not finished yet).
    DictationCapability capability();
    // Starts a capture; refused while one runs or when dictation cannot run.
    Status start();
    // Asks the running capture to finish; without one, reports the capture
    // stopped at once, so that a waiting page is answered.
    Status stop();
    // True between a start and the sidecar's end.
    bool running();

private:
    void on_line(std::uint64_t run, std::string line);
    void on_exit(std::uint64_t run, const std::string& how);

    DictationServiceParts parts_;
    std::shared_future<DictationCapability> capability_;

    std::mutex mutex_;
    std::unique_ptr<SpeechSidecar> sidecar_;
    std::uint64_t run_ = 0;
    bool running_ = false;
    // The running capture reported its end (stopped, denied or unavailable).
    bool capture_ended_ = false;
};

} // namespace kestrelon
