#include "core/dictation/dictation_service.h"

#include <utility>

namespace kestrelon {

DictationService::DictationService(DictationServiceParts parts) : parts_(std::move(parts)) {
    // The check runs off the caller's thread so that a slow sound server never
    // delays the window; std::async is standard C++ and the check itself is
    // injected, so nothing here touches the platform.
    const auto policy = parts_.check_at_start ? std::launch::async : std::launch::deferred;
    capability_ = std::async(policy, [check = parts_.check_capability, log = parts_.log] {
                      DictationCapability answer = check();
                      if (!answer.available && log)
                          log->info("🎤 Dictation unavailable: " + answer.reason);
                      return answer;
                  }).share();
}

DictationService::~DictationService() {
    std::unique_ptr<SpeechSidecar> sidecar;
    {
        std::lock_guard lock(mutex_);
        sidecar = std::move(sidecar_);
        ++run_;
    }
    // Destroyed outside the lock: its reader thread may be waiting for it.
    sidecar.reset();
    if (parts_.check_at_start)
        capability_.wait();
}

DictationCapability DictationService::capability() {
    return capability_.get();
}

bool DictationService::running() {
    std::lock_guard lock(mutex_);
    return running_;
}

Status DictationService::start() {
    DictationCapability capable = capability();
    if (!capable.available)
        return fail("Dictation is unavailable: " + capable.reason);
    auto options = parts_.options();
    if (!options)
        return fail(options.error());

    std::unique_ptr<SpeechSidecar> finished;
    std::lock_guard lock(mutex_);
    if (running_)
        return fail("Dictation is already running; stop it before starting again");
    finished = std::move(sidecar_);
    const std::uint64_t run = ++run_;
    SpeechSidecarEvents events{
        [this, run](std::string line) { on_line(run, std::move(line)); },
        [this, run](std::string how) { on_exit(run, how); },
    };
    // The events of this run wait for the lock, so none is handled before
    // the state below is set.
    sidecar_ = TRY(with_context(parts_.launcher->launch(to_arguments(*options), std::move(events)),
                                "Failed to start speech recognition"));
    running_ = true;
    capture_ended_ = false;
    return {};
}

Status DictationService::stop() {
    {
        std::lock_guard lock(mutex_);
        if (running_) {
            sidecar_->request_stop();
            return {};
        }
    }
    parts_.emit(status_message(DictationStatus::Stopped));
    return {};
}

void DictationService::on_line(std::uint64_t run, std::string line) {
    auto message = parse_dictation_line(line);
    if (!message) {
        parts_.log->error("🎤 The speech sidecar wrote an unreadable line (" + message.error() +
                          "): " + line);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (run != run_)
            return;
        if (auto status = status_of(*message); status && ends_capture(*status))
            capture_ended_ = true;
    }
    parts_.emit(*message);
}

void DictationService::on_exit(std::uint64_t run, const std::string& how) {
    bool ended;
    {
        std::lock_guard lock(mutex_);
        if (run != run_)
            return;
        running_ = false;
        ended = capture_ended_;
    }
    if (ended)
        return;
    parts_.log->error("🎤 The speech sidecar ended mid-capture: " + how);
    parts_.emit(error_message("Speech recognition ended unexpectedly (" + how + ")"));
    parts_.emit(status_message(DictationStatus::Stopped));
}

} // namespace kestrelon
