#include "core/input/shared_connection.h"

#include "tests/support/result_matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kestrelon {
namespace {

using testing::ErrorIs;
using testing::IsOk;

// A connection the test breaks by giving it a reason.
struct FakeConnection {
    int serial = 0;
    std::string broken_because;
    Status check() const {
        if (broken_because.empty())
            return {};
        return fail(broken_because);
    }
};

// Opens connections numbered 1, 2, ... or fails with the next queued text
// ("" in the queue means: this attempt succeeds).
struct FakeOpener {
    std::deque<std::string> failures;
    int opened = 0;
    SharedConnection<FakeConnection>::Opener opener() {
        return [this]() -> Result<std::shared_ptr<FakeConnection>> {
            if (!failures.empty()) {
                std::string failure = failures.front();
                failures.pop_front();
                if (!failure.empty())
                    return fail(failure);
            }
            return std::make_shared<FakeConnection>(FakeConnection{++opened, ""});
        };
    }
};

TEST(SharedConnection, OpensOnceAtFirstUseForEveryUserWhileItWorks) {
    FakeOpener opener;
    SharedConnection<FakeConnection> shared("the fake", opener.opener());
    EXPECT_EQ(opener.opened, 0) << "nothing is opened before the first use";

    std::vector<std::shared_ptr<FakeConnection>> users;
    for (int user = 0; user < 5; ++user) {
        auto connection = shared.acquire();
        ASSERT_THAT(connection, IsOk());
        users.push_back(*connection);
        if (user % 2 == 1)
            users.erase(users.begin()); // a user that ends leaves it open for the next
    }
    EXPECT_EQ(opener.opened, 1);
    for (const auto& user : users)
        EXPECT_EQ(user->serial, 1);
}

TEST(SharedConnection, OpensOnceForUsersOnManyThreads) {
    FakeOpener opener;
    SharedConnection<FakeConnection> shared("the fake", opener.opener());
    std::vector<std::thread> threads;
    std::vector<int> serials(8, 0);
    for (std::size_t index = 0; index < serials.size(); ++index) {
        threads.emplace_back([&, index] {
            auto connection = shared.acquire();
            serials[index] = connection ? (*connection)->serial : -1;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(opener.opened, 1);
    EXPECT_THAT(serials, ::testing::Each(1));
}

TEST(SharedConnection, ReopensOnceAfterTheConnectionBroke) {
    FakeOpener opener;
    SharedConnection<FakeConnection> shared("the fake", opener.opener());
    auto first = shared.acquire();
    ASSERT_THAT(first, IsOk());
    (*first)->broken_because = "the compositor quit";

    auto second = shared.acquire();
    ASSERT_THAT(second, IsOk());
    EXPECT_EQ((*second)->serial, 2);
    auto third = shared.acquire();
    ASSERT_THAT(third, IsOk());
    EXPECT_EQ((*third)->serial, 2) << "the new connection is shared again";
    EXPECT_EQ((*first)->serial, 1) << "an old user keeps its own until it ends";
}

TEST(SharedConnection, SaysWhyOpeningFailedAndTriesAgainAtTheNextUse) {
    struct Case {
        const char* desc;
        bool broken_first; // a connection existed and broke before the failure
        std::string want;
    };
    const Case cases[] = {
        {"first opening: the opener's own text", false, "KWin did not offer keyboard input"},
        {"reconnection: why it broke and why reopening failed", true,
         "the connection to the fake broke (the compositor quit) and reconnecting failed: "
         "KWin did not offer keyboard input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        FakeOpener opener;
        SharedConnection<FakeConnection> shared("the fake", opener.opener());
        if (c.broken_first) {
            auto working = shared.acquire();
            ASSERT_THAT(working, IsOk());
            (*working)->broken_because = "the compositor quit";
        }
        opener.failures = {"KWin did not offer keyboard input"};
        EXPECT_THAT(shared.acquire(), ErrorIs(c.want));

        auto retried = shared.acquire();
        ASSERT_THAT(retried, IsOk()) << "a failure is not kept";
        EXPECT_EQ((*retried)->serial, c.broken_first ? 2 : 1);
    }
}

} // namespace
} // namespace kestrelon
