#include "platform/posix/pipe_transfer.h"

#include "platform/posix/unique_fd.h"
#include "tests/support/result_matchers.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace kestrelon {
namespace {

using namespace std::chrono_literals;
using testing::ErrorIs;
using ::testing::HasSubstr;
using testing::HasValue;
using testing::IsOk;

struct Pipe {
    UniqueFd read_end;
    UniqueFd write_end;
};

Pipe make_pipe() {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

Status any_size(std::size_t) {
    return {};
}

TEST(PipeTransfer, ReadsEverythingAWriterSendsUntilItCloses) {
    Pipe pipe = make_pipe();
    const std::string sent(300'000, 'x'); // more than a pipe holds at once
    std::thread writer([&] {
        EXPECT_THAT(write_before(pipe.write_end.get(), sent, PipeClock::now() + 5s), IsOk());
        pipe.write_end.reset();
    });
    EXPECT_THAT(read_to_end_before(pipe.read_end.get(), PipeClock::now() + 5s, any_size),
                HasValue(sent));
    writer.join();
}

TEST(PipeTransfer, AReadEndsWithTheChecksFailureOrAtTheDeadline) {
    Pipe pipe = make_pipe();
    ASSERT_THAT(write_before(pipe.write_end.get(), "0123456789", PipeClock::now() + 1s), IsOk());
    const auto at_most_four = [](std::size_t read) -> Status {
        if (read > 4)
            return fail("too big");
        return {};
    };
    EXPECT_THAT(read_to_end_before(pipe.read_end.get(), PipeClock::now() + 1s, at_most_four),
                ErrorIs("too big"));
    // The writer never closes: the read gives up at its deadline.
    EXPECT_THAT(read_to_end_before(pipe.read_end.get(), PipeClock::now() + 50ms, any_size),
                ErrorIs(HasSubstr("before the deadline")));
}

TEST(PipeTransfer, AWriteToAGoneReaderFailsWithoutKillingTheProcess) {
    Pipe pipe = make_pipe();
    pipe.read_end.reset();
    EXPECT_THAT(write_before(pipe.write_end.get(), "lost", PipeClock::now() + 1s),
                ErrorIs(HasSubstr("Broken pipe")));
    // The SIGPIPE it raised was taken off the queue, not left for later.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST(PipeTransfer, AWriteNobodyReadsEndsAtTheDeadline) {
    Pipe pipe = make_pipe();
    const std::string more_than_a_pipe_holds(1 << 20, 'x');
    EXPECT_THAT(write_before(pipe.write_end.get(), more_than_a_pipe_holds, PipeClock::now() + 50ms),
                ErrorIs(HasSubstr("before the deadline")));
}

} // namespace
} // namespace kestrelon
