#pragma once

// Runs the built kestrelon-cli with single-quoted arguments and collects its
// standard output and exit status; standard error is dropped.

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kestrelon::testing {

struct CliRun {
    std::string out;
    int exit_status;
};

inline CliRun run_cli(const std::vector<std::string>& arguments) {
    std::string command = KESTRELON_BINARY_DIR "/kestrelon-cli";
    for (const std::string& argument : arguments) {
        command += " '";
        for (char c : argument)
            command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'";
    }
    command += " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    const int status = ::pclose(pipe);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

} // namespace kestrelon::testing
