#pragma once

// GoogleTest matchers for Result and Status, so a test never reads .error()
// or .value() of a result whose state it has not checked, and a failing
// expectation prints what the result held instead of its bytes.
//
//     EXPECT_THAT(save(), IsOk());
//     EXPECT_THAT(check_operation("plugin:fs|read"), ErrorIs("Not allowed: ..."));
//     EXPECT_THAT(parse("7"), HasValue(7));
//     EXPECT_THAT(load(path), ErrorIs(HasSubstr("unreadable")));

#include "core/result.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

namespace kestrelon {

// Found by GoogleTest through argument-dependent lookup.
template <typename T, typename E> void PrintTo(const Result<T, E>& result, std::ostream* out) {
    if (!result) {
        *out << "an error " << ::testing::PrintToString(result.error());
        return;
    }
    if constexpr (std::is_void_v<T>)
        *out << "a success";
    else
        *out << "a value " << ::testing::PrintToString(*result);
}

namespace testing {

// The result succeeded. Each matcher's failure message shows what the result
// held, through PrintTo.
MATCHER(IsOk, negation ? "is an error" : "succeeds") {
    return arg.has_value();
}

// The result failed with an error matching `error` (a text, or a matcher of
// the text).
MATCHER_P(ErrorIs, error,
          std::string(negation ? "is not an error that " : "is an error that ") +
              ::testing::DescribeMatcher<std::string>(error)) {
    return !arg && ::testing::ExplainMatchResult(error, arg.error(), result_listener);
}

// The result succeeded with a value matching `value` (a value or a matcher).
MATCHER_P(HasValue, value,
          std::string(negation ? "has no value that " : "has a value that ") +
              ::testing::DescribeMatcher<std::remove_cvref_t<decltype(*std::declval<arg_type>())>>(
                  value)) {
    return arg && ::testing::ExplainMatchResult(value, *arg, result_listener);
}

} // namespace testing
} // namespace kestrelon
