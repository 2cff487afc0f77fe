#pragma once

#include "core/log_sink.h"

#include <string>
#include <vector>

namespace kestrelon::testing {

// Keeps every line, so tests can compare the exact log output.
class RecordingLogSink final : public LogSink {
public:
    void info(std::string_view line) override { info_lines.emplace_back(line); }
    void error(std::string_view line) override { error_lines.emplace_back(line); }

    std::vector<std::string> info_lines;
    std::vector<std::string> error_lines;
};

} // namespace kestrelon::testing
