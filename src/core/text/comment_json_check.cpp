#include "core/text/comment_json_check.h"

#include <cctype>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace kestrelon {
namespace {

constexpr std::size_t kMaxDepth = 512;

class Checker {
public:
    explicit Checker(std::string_view text) : text_(text) {
        if (text_.starts_with("\xEF\xBB\xBF"))
            at_ = 3;
    }

    std::optional<std::string> run() {
        skip_trivia();
        if (error_)
            return error_;
        if (at_ == text_.size())
            return failure("unexpected end of input");
        value(0);
        if (error_)
            return error_;
        skip_trivia();
        if (!error_ && at_ != text_.size())
            return failure("unexpected text after the value");
        return error_;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::optional<std::string> error_;

    std::optional<std::string> failure(std::string_view what) {
        if (error_)
            return error_;
        std::size_t line = 1;
        std::size_t column = 1;
        for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) {
                ++column;
            }
        }
        error_ = std::string(what) + " at line " + std::to_string(line) + ", column " +
                 std::to_string(column);
        return error_;
    }

    bool peek(char c) const { return at_ < text_.size() && text_[at_] == c; }

    void skip_trivia() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++at_;
            } else if (text_.substr(at_).starts_with("//")) {
                const std::size_t end = text_.find('\n', at_);
                at_ = end == std::string_view::npos ? text_.size() : end;
            } else if (text_.substr(at_).starts_with("/*")) {
                const std::size_t end = text_.find("*/", at_ + 2);
                if (end == std::string_view::npos) {
                    failure("unterminated comment");
                    return;
                }
                at_ = end + 2;
            } else {
                return;
            }
        }
    }

    void value(std::size_t depth) {
        if (depth > kMaxDepth) {
            failure("nesting too deep");
            return;
        }
        if (at_ == text_.size()) {
            failure("unexpected end of input");
            return;
        }
        const char c = text_[at_];
        if (c == '{')
            container(depth, '}', true);
        else if (c == '[')
            container(depth, ']', false);
        else if (c == '"')
            string();
        else if (c == '-' || (c >= '0' && c <= '9'))
            number();
        else if (!literal("true") && !literal("false") && !literal("null"))
            failure(std::string("unexpected character '") + c + "'");
    }

    bool literal(std::string_view word) {
        if (!text_.substr(at_).starts_with(word))
            return false;
        at_ += word.size();
        return true;
    }

    // Members or elements separated by commas; one comma may follow the last.
    void container(std::size_t depth, char close, bool members) {
        ++at_;
        for (;;) {
            skip_trivia();
            if (error_)
                return;
            if (peek(close)) {
                ++at_;
                return;
            }
            if (members) {
                if (!peek('"')) {
                    failure("expected a double-quoted property name");
                    return;
                }
                string();
                skip_trivia();
                if (!peek(':')) {
                    failure("expected ':'");
                    return;
                }
                ++at_;
                skip_trivia();
            }
            value(depth + 1);
            skip_trivia();
            if (error_)
                return;
            if (peek(',')) {
                ++at_;
                continue;
            }
            if (!peek(close)) {
                failure(std::string("expected ',' or '") + close + "'");
                return;
            }
        }
    }

    void string() {
        ++at_;
        while (at_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return;
            }
            if (c < 0x20) {
                failure("control character in a string");
                return;
            }
            if (c == '\\') {
                ++at_;
                if (at_ == text_.size())
                    break;
                const char escape = text_[at_];
                if (escape == 'u') {
                    for (int i = 1; i <= 4; ++i) {
                        if (at_ + i >= text_.size() ||
                            !std::isxdigit(static_cast<unsigned char>(text_[at_ + i]))) {
                            failure("invalid \\u escape");
                            return;
                        }
                    }
                    at_ += 4;
                } else if (std::string_view("\"\\/bfnrt").find(escape) == std::string_view::npos) {
                    failure("invalid escape");
                    return;
                }
            }
            ++at_;
        }
        failure("unterminated string");
    }

    bool digits() {
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
            ++at_;
        return at_ > start;
    }

    void number() {
        if (peek('-'))
            ++at_;
        if (peek('0')) {
            ++at_;
        } else if (!digits()) {
            failure("invalid number");
            return;
        }
        if (peek('.')) {
            ++at_;
            if (!digits()) {
                failure("invalid number");
                return;
            }
        }
        if (peek('e') || peek('E')) {
            ++at_;
            if (peek('+') || peek('-'))
                ++at_;
            if (!digits())
                failure("invalid number");
        }
    }
};

} // namespace

Status check_comment_json(std::string_view text) {
    if (std::optional<std::string> error = Checker(text).run())
        return fail(std::move(*error));
    return {};
}

} // namespace kestrelon
