#pragma once

// Hands automation-pad requests from the control socket's thread to the
// engine thread, which alone may touch the controller library. Posting
// never waits for the engine, and the engine never waits for the poster:
// it serves what is queued once per tick (an empty mailbox costs one
// atomic load) and hands each answer to the request's callback.
//
//     mailbox->post(PadDisconnect{}, [](Result<Json> answer) { ... });   // any thread
//     mailbox->serve(pad);                                              // engine thread, each tick

#include "core/control/automation_pad.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

namespace kestrelon {

inline constexpr std::string_view kPadEngineStoppedText =
    "the automation pad is not available: the mapping engine stopped";

class PadMailbox {
public:
    using Answer = std::function<void(Result<Json>)>;

    PadMailbox() = default;
    PadMailbox(const PadMailbox&) = delete;
    PadMailbox& operator=(const PadMailbox&) = delete;
    // Requests still queued are answered with kPadEngineStoppedText.
    ~PadMailbox();

    void post(PadRequest request, Answer answer);
    // Runs every queued request against `pad`, in order, and answers each.
    void serve(AutomationPad& pad);

private:
    struct Letter {
        PadRequest request;
        Answer answer;
    };
    std::deque<Letter> take_all();

    std::atomic<bool> pending_ = false;
    std::mutex mutex_;
    std::deque<Letter> letters_;
};

} // namespace kestrelon
