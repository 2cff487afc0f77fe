#pragma once

// Moving bytes through a pipe whose other end belongs to another program,
// with a deadline: a stalled program cannot hang the caller, a reader that
// went away fails the write with EPIPE instead of killing this process with
// SIGPIPE, and the reader decides as it goes how much it will take.
//
//     TRY(write_before(fd.get(), text, Clock::now() + 2s));
//     auto bytes = TRY(read_to_end_before(fd.get(), deadline, [](std::size_t n) { ... }));

#include "core/result.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kestrelon {

using PipeClock = std::chrono::steady_clock;

// Everything up to the end of the stream. `check` is asked after each chunk
// with the bytes read so far; its failure ends the read with that failure.
Result<std::string> read_to_end_before(int fd, PipeClock::time_point deadline,
                                       const std::function<Status(std::size_t)>& check);

// Writes every byte before the deadline.
Status write_before(int fd, std::string_view content, PipeClock::time_point deadline);

} // namespace kestrelon
