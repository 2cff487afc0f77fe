#pragma once

// A wake-up that another process of this user waits for without polling: a
// pipe whose read end the other process opens by path (the way it opens a
// SharedTextWriter's memory file) and watches for readability, for example
// with a GLib source. Raising a signal that is still pending adds nothing
// the receiver must handle twice: it takes every pending signal at once.
//
//     auto signal = ChangeSignal::create();             // the publishing process
//     signal->raise();                                  // any thread, never blocks
//     auto receiver = ChangeSignalReceiver::open(signal->path());   // the other process
//     watch(receiver->fd());  ...  receiver->take();    // *true: something changed

#include "core/result.h"
#include "platform/posix/unique_fd.h"

#include <string>
#include <utility>

namespace kestrelon {

class ChangeSignal {
public:
    static Result<ChangeSignal> create();

    // A path that other processes of this user open to receive the signal
    // while this process lives.
    const std::string& path() const { return path_; }
    // From any thread; never blocks. A receiver that stopped reading leaves
    // the pipe full, and a full pipe already says "changed".
    Status raise();

private:
    ChangeSignal(UniqueFd read_end, UniqueFd write_end);
    UniqueFd read_end_;
    UniqueFd write_end_;
    std::string path_;
};

class ChangeSignalReceiver {
public:
    static Result<ChangeSignalReceiver> open(const std::string& path);

    // Readable while a signal is pending.
    int fd() const { return fd_.get(); }
    // Takes every pending signal: true when there was one. Fails once the
    // sender is gone (the pipe then reads as always ready: stop watching it).
    Result<bool> take();

private:
    explicit ChangeSignalReceiver(UniqueFd fd) : fd_(std::move(fd)) {}
    UniqueFd fd_;
};

} // namespace kestrelon
