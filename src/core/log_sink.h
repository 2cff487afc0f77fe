#pragma once

// Where the backend's console lines go. The app writes information to
// standard output and failures to standard error; kestrelon-cli sends both to
// standard error so that its standard output stays machine-readable, and
// `simulate` records them.

#include <cstdio>
#include <string_view>

namespace kestrelon {

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void info(std::string_view line) = 0;
    virtual void error(std::string_view line) = 0;
};

// Writes each line plus a line break to a stdio stream and flushes it.
class StreamLogSink final : public LogSink {
public:
    StreamLogSink(std::FILE* info_stream, std::FILE* error_stream)
        : info_stream_(info_stream), error_stream_(error_stream) {}
    void info(std::string_view line) override { write(info_stream_, line); }
    void error(std::string_view line) override { write(error_stream_, line); }

private:
    static void write(std::FILE* stream, std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stream);
        std::fputc('\n', stream);
        std::fflush(stream);
    }
    std::FILE* info_stream_;
    std::FILE* error_stream_;
};

} // namespace kestrelon
