#pragma once

// One connection that many short-lived users share for the program's life:
// opened at the first use, handed out while it still works, and opened
// again, once per request, when the compositor dropped it. KWin spends over
// a second answering each new connection of a granted program, so a command
// that opened its own would pay that every time.
//
//     SharedConnection<FakeInput> shared("KWin's fake input", open_fake_input);
//     auto connection = TRY(shared.acquire());
//
// A Connection says whether it still works with `Status check()` (the
// reason it broke when not). Users hold the connection through the
// shared_ptr acquire() gives: the last holder closes it, so a user that
// ends never closes it for the others. acquire() may be called from any
// thread; using the connection itself is the Connection's own business.

#include "core/result.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace kestrelon {

template <typename Connection> class SharedConnection {
public:
    using Opener = std::function<Result<std::shared_ptr<Connection>>()>;

    // `what` names the connection in the error of a failed reconnection.
    SharedConnection(std::string what, Opener open)
        : what_(std::move(what)), open_(std::move(open)) {}

    // The working connection. A first opening fails with the opener's own
    // text; a reconnection after a drop says both why the old connection
    // broke and why the new one failed. Nothing is kept after a failure: the
    // next call tries again.
    Result<std::shared_ptr<Connection>> acquire() {
        std::lock_guard lock(mutex_);
        std::string broke;
        if (current_) {
            Status works = current_->check();
            if (works)
                return current_;
            broke = works.error();
            current_.reset();
        }
        auto opened = open_();
        if (!opened) {
            if (broke.empty())
                return fail(opened.error());
            return fail("the connection to " + what_ + " broke (" + broke +
                        ") and reconnecting failed: " + opened.error());
        }
        current_ = std::move(*opened);
        return current_;
    }

private:
    std::string what_;
    Opener open_;
    std::mutex mutex_;
    std::shared_ptr<Connection> current_;
};

} // namespace kestrelon
