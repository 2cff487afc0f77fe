#pragma once

// A LogSink that keeps every line, for the tests' one log double.
// info_lines and error_lines are for tests on one thread; lines() gives both
// streams in order ("info: ..." and "error: ...") and may be read while
// another thread (the engine's) is logging.
//
//     test_support::RecordingLogSink log;
//     drain_controller_events(pads, log);
//     EXPECT_EQ(log.info_lines, (std::vector<std::string>{"🎮 Controller connected:
//     GamepadId(3)"}));

#include "core/log_sink.h"

#include <mutex>
#include <string>
#include <vector>

namespace kestrelon::test_support {

class RecordingLogSink final : public LogSink {
public:
    void info(std::string_view line) override { add(info_lines, "info: ", line); }
    void error(std::string_view line) override { add(error_lines, "error: ", line); }

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

    std::vector<std::string> info_lines;
    std::vector<std::string> error_lines;

private:
    void add(std::vector<std::string>& stream, std::string_view prefix, std::string_view line) {
        std::lock_guard lock(mutex_);
        stream.emplace_back(line);
        lines_.push_back(std::string(prefix) + std::string(line));
    }

    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace kestrelon::test_support
