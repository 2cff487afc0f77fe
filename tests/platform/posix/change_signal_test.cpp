#include "platform/posix/change_signal.h"
#include "tests/support/result_matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>

#include <optional>
#include <utility>

namespace kestrelon {
namespace {

using testing::ErrorIs;
using ::testing::HasSubstr;
using testing::HasValue;
using testing::IsOk;

bool readable(int fd) {
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1;
}

TEST(ChangeSignal, ManyRaisesWakeTheReceiverOnceUntilTheNextRaise) {
    auto signal = ChangeSignal::create();
    ASSERT_THAT(signal, IsOk());
    // Opened by path, as the web process opens it.
    auto receiver = ChangeSignalReceiver::open(signal->path());
    ASSERT_THAT(receiver, IsOk());

    EXPECT_FALSE(readable(receiver->fd())) << "nothing raised yet";
    EXPECT_THAT(receiver->take(), HasValue(false));

    for (int i = 0; i < 5; ++i)
        ASSERT_THAT(signal->raise(), IsOk());
    EXPECT_TRUE(readable(receiver->fd()));
    EXPECT_THAT(receiver->take(), HasValue(true));
    EXPECT_FALSE(readable(receiver->fd())) << "one take clears every pending raise";
    EXPECT_THAT(receiver->take(), HasValue(false));

    ASSERT_THAT(signal->raise(), IsOk());
    EXPECT_THAT(receiver->take(), HasValue(true));
}

// A receiver that stops reading must never block the publishing thread.
TEST(ChangeSignal, RaisingIntoAFullPipeNeitherBlocksNorFails) {
    auto signal = ChangeSignal::create();
    ASSERT_THAT(signal, IsOk());
    auto receiver = ChangeSignalReceiver::open(signal->path());
    ASSERT_THAT(receiver, IsOk());
    for (int i = 0; i < 100000; ++i) // more than a 64 KiB pipe holds
        ASSERT_THAT(signal->raise(), IsOk());
    EXPECT_THAT(receiver->take(), HasValue(true));
    EXPECT_THAT(receiver->take(), HasValue(false));
}

TEST(ChangeSignal, AReceiverOfAGoneSenderFailsInsteadOfSpinning) {
    std::optional<ChangeSignal> signal;
    auto created = ChangeSignal::create();
    ASSERT_THAT(created, IsOk());
    signal.emplace(std::move(*created));
    auto receiver = ChangeSignalReceiver::open(signal->path());
    ASSERT_THAT(receiver, IsOk());
    signal.reset();
    EXPECT_THAT(receiver->take(), ErrorIs("The change signal's sender is gone"));
    EXPECT_THAT(ChangeSignalReceiver::open("/nonexistent/signal"),
                ErrorIs(HasSubstr("Could not open the change signal /nonexistent/signal")));
}

} // namespace
} // namespace kestrelon
