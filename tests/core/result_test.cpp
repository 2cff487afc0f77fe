#include "core/result.h"
#include "tests/support/result_matchers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kestrelon {
namespace {

using testing::ErrorIs;
using testing::HasValue;
using testing::IsOk;

Result<int> value(int v) {
    return v;
}

Result<int> error(std::string text) {
    return fail(std::move(text));
}

// The base type's comparisons take a Result on the right as a plain value;
// these are the cases that went wrong that way.
TEST(Result, ComparesByStateAndContent) {
    struct Case {
        const char* desc;
        bool got;
        bool want;
    };
    const Case kCases[] = {
        {"equal values", value(1) == value(1), true},
        {"different values", value(1) == value(2), false},
        {"value and error", value(1) == error("x"), false},
        {"error and value", error("x") == value(1), false},
        {"equal errors", error("x") == error("x"), true},
        {"different errors", error("x") == error("y"), false},
        {"value and a plain value", value(1) == 1, true},
        {"error and a plain value", error("1") == 1, false},
        {"plain value on the left", 1 == value(1), true},
        {"error and its failure", error("x") == fail("x"), true},
        {"value and a failure", value(1) == fail("x"), false},
        {"two successes", Status() == Status(), true},
        {"success and failure", Status() == Status(fail("x")), false},
        {"failure and its text", Status(fail("x")) == fail("x"), true},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.got, c.want) << c.desc;
}

TEST(Result, WithContextPrefixesOnlyFailures) {
    EXPECT_THAT(with_context(error("No space"), "Could not write the autostart entry"),
                ErrorIs("Could not write the autostart entry: No space"));
    EXPECT_THAT(with_context(value(7), "unused"), HasValue(7));
    EXPECT_THAT(with_context(Status(), "unused"), IsOk());
    auto moved = with_context(Result<std::unique_ptr<int>>(std::make_unique<int>(3)), "unused");
    ASSERT_THAT(moved, IsOk());
    EXPECT_EQ(**moved, 3) << "a move-only value passes through";
}

// TRY returns the error from the enclosing function and otherwise yields the
// value, also of a move-only type.
Result<int> sum_of(Result<int> a, Result<std::unique_ptr<int>> b) {
    int first = TRY(std::move(a));
    std::unique_ptr<int> second = TRY(std::move(b));
    return first + *second;
}

TEST(Result, TryPassesTheFirstFailureUp) {
    EXPECT_THAT(sum_of(value(1), std::make_unique<int>(2)), HasValue(3));
    EXPECT_THAT(sum_of(error("first"), std::make_unique<int>(2)), ErrorIs("first"));
    EXPECT_THAT(sum_of(value(1), Result<std::unique_ptr<int>>(fail("second"))), ErrorIs("second"));
}

} // namespace
} // namespace kestrelon
