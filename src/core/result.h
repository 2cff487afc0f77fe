#pragma once

// Errors are values: every fallible operation returns a Result<T> (or a
// Status) whose error is one line of human-readable text.

#include <expected>
#include <string>
#include <utility>

namespace kestrelon {

template <typename T> using Result = std::expected<T, std::string>;

using Status = std::expected<void, std::string>;

inline std::unexpected<std::string> fail(std::string text) {
    return std::unexpected(std::move(text));
}

} // namespace kestrelon

// Unwraps a Result, or returns its error from the enclosing function.
//     auto bytes = TRY(read_optional_file(path, "tool config"));
#define TRY(expression)                                                                            \
    __extension__({                                                                                \
        auto&& try_result_ = (expression);                                                         \
        if (!try_result_)                                                                          \
            return std::unexpected(std::move(try_result_).error());                                \
        std::move(try_result_).value();                                                            \
    })
