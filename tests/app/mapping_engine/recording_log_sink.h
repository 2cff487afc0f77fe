#pragma once

// A LogSink that keeps its lines, safe to write from the engine thread while
// a test reads.

#include "core/log_sink.h"

#include <mutex>
#include <string>
#include <vector>

namespace kestrelon::test_support {

class RecordingLogSink final : public LogSink {
public:
    void info(std::string_view line) override { add("info: ", line); }
    void error(std::string_view line) override { add("error: ", line); }

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    void add(std::string_view stream, std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::string(stream) + std::string(line));
    }

    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace kestrelon::test_support
