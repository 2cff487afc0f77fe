#pragma once

// Errors are values: every fallible operation returns a Result<T> (or a
// Status) whose error is one line of human-readable text.

#include <expected>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace kestrelon {

namespace detail {
template <typename U> constexpr bool is_unexpected = false;
template <typename G> constexpr bool is_unexpected<std::unexpected<G>> = true;

// What a Result holding a value compares with as a value: neither a result
// nor a failure.
template <typename U, typename Base>
concept PlainValue =
    !std::is_void_v<typename Base::value_type> && !std::is_base_of_v<Base, U> && !is_unexpected<U>;
} // namespace detail

// std::expected with [[nodiscard]] on the type, which libstdc++ 12 leaves
// off: a call whose Result is dropped does not compile (under -Werror), so a
// failure cannot vanish silently. Where ignoring a failure is truly right,
// say so with a cast to void and a comment why. The error type defaults to
// one line of text; a few platform calls carry a structured error instead.
template <typename T, typename E = std::string>
class [[nodiscard]] Result : public std::expected<T, E> {
    using Base = std::expected<T, E>;

public:
    using Base::Base;
    constexpr Result() = default;
    constexpr Result(const Base& base) : Base(base) {}
    constexpr Result(Base&& base) : Base(std::move(base)) {}

    // Comparisons of their own: the base's take a Result on either side as a
    // plain value, or through a conversion, and pick the wrong overload.
    friend constexpr bool operator==(const Result& a, const Result& b) {
        if (a.has_value() != b.has_value())
            return false;
        if (!a.has_value())
            return a.error() == b.error();
        if constexpr (std::is_void_v<T>)
            return true;
        else
            return *a == *b;
    }
    template <typename G>
    friend constexpr bool operator==(const Result& a, const std::unexpected<G>& e) {
        return !a.has_value() && a.error() == e.error();
    }
    template <detail::PlainValue<Base> U>
    friend constexpr bool operator==(const Result& a, const U& value) {
        return a.has_value() && *a == value;
    }
};

using Status = Result<void>;

[[nodiscard]] inline std::unexpected<std::string> fail(std::string text) {
    return std::unexpected(std::move(text));
}

// Puts what was being done in front of a failure's text on its way up, so
// the text reads "context: cause"; a success passes through untouched.
//     auto bytes = TRY(with_context(read_file(path), "Could not read " + label));
template <typename T> Result<T> with_context(Result<T>&& result, std::string_view context) {
    if (!result)
        return fail(std::string(context) + ": " + std::move(result).error());
    return std::move(result);
}

} // namespace kestrelon

// Unwraps a Result, or returns its error from the enclosing function.
//     auto bytes = TRY(read_optional_file(path, "tool config"));
// It takes a call or a std::move(x), never a named result it would silently
// move from.
#define TRY(expression)                                                                            \
    __extension__({                                                                                \
        auto&& try_result_ = (expression);                                                         \
        static_assert(!std::is_lvalue_reference_v<decltype(try_result_)>,                          \
                      "TRY would move out of a named result: write TRY(std::move(x))");            \
        if (!try_result_)                                                                          \
            return std::unexpected(std::move(try_result_).error());                                \
        std::move(try_result_).value();                                                            \
    })
