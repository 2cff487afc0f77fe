#include "core/text/jsonc_lexer.h"

#include "core/text/jsonc_source_position.h"
#include "core/text/utf8.h"

#include <cstdio>

namespace kestrelon {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_hex_digit(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_word_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

bool is_word_part(char c) {
    return is_word_start(c) || is_digit(c);
}

// Length of the UTF-8 sequence starting at `at`, or 0 when it is ill-formed.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    if (at + length > text.size() || !is_valid_utf8(text.substr(at, length)))
        return 0;
    return length;
}

char32_t decode_code_point(std::string_view text, std::size_t at) {
    const std::size_t length = utf8_sequence_length(text, at);
    const auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(text[at + i]);
    };
    if (length <= 1)
        return byte(0);
    char32_t code_point = byte(0) & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        code_point = (code_point << 6) | (byte(i) & 0x3F);
    return code_point;
}

// "'x'" for a printable ASCII character, "U+00E9" for any other.
std::string describe_character(std::string_view text, std::size_t at) {
    const char32_t code_point = decode_code_point(text, at);
    if (code_point >= 0x20 && code_point < 0x7F)
        return std::string("'") + static_cast<char>(code_point) + "'";
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(code_point));
    return code;
}

struct Scanned {
    JsoncTokenKind kind;
    std::size_t length;
};

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    Result<std::vector<JsoncLexeme>> run() {
        if (auto status = check_utf8(); !status)
            return std::unexpected(status.error());
        std::vector<JsoncLexeme> lexemes;
        for (std::size_t at = 0; at < text_.size();) {
            const Scanned scanned = TRY(scan(at));
            lexemes.push_back({{scanned.kind, std::string(text_.substr(at, scanned.length))}, at});
            at += scanned.length;
        }
        return lexemes;
    }

private:
    Status check_utf8() const {
        for (std::size_t at = 0; at < text_.size();) {
            const std::size_t length = utf8_sequence_length(text_, at);
            if (length == 0)
                return fail(jsonc_error_at(text_, at, "Invalid UTF-8"));
            at += length;
        }
        return {};
    }

    char at_or_nul(std::size_t at) const { return at < text_.size() ? text_[at] : '\0'; }

    Result<Scanned> scan(std::size_t at) const {
        switch (const char c = text_[at]) {
        case ' ':
        case '\t':
            return Scanned{JsoncTokenKind::Whitespace,
                           run_length(at, [](char x) { return x == ' ' || x == '\t'; })};
        case '\n':
            return Scanned{JsoncTokenKind::Newline, 1};
        case '\r':
            return Scanned{JsoncTokenKind::Newline, at_or_nul(at + 1) == '\n' ? 2u : 1u};
        case '/':
            return scan_comment(at);
        case '[':
            return Scanned{JsoncTokenKind::OpenBracket, 1};
        case ']':
            return Scanned{JsoncTokenKind::CloseBracket, 1};
        case '{':
            return Scanned{JsoncTokenKind::OpenBrace, 1};
        case '}':
            return Scanned{JsoncTokenKind::CloseBrace, 1};
        case ',':
            return Scanned{JsoncTokenKind::Comma, 1};
        case ':':
            return Scanned{JsoncTokenKind::Colon, 1};
        case '"':
        case '\'':
            return scan_string(at);
        default:
            if (c == '-' || c == '+' || is_digit(c))
                return scan_number(at);
            if (is_word_start(c))
                return Scanned{JsoncTokenKind::Word, run_length(at, is_word_part)};
            return fail(
                jsonc_error_at(text_, at, "Unexpected character " + describe_character(text_, at)));
        }
    }

    template <typename Predicate> std::size_t run_length(std::size_t at, Predicate accepts) const {
        std::size_t end = at;
        while (end < text_.size() && accepts(text_[end]))
            ++end;
        return end - at;
    }

    Result<Scanned> scan_comment(std::size_t at) const {
        if (at_or_nul(at + 1) == '/') {
            const std::size_t end = text_.find_first_of("\r\n", at);
            const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
            return Scanned{JsoncTokenKind::LineComment, stop - at};
        }
        if (at_or_nul(at + 1) == '*') {
            const std::size_t close = text_.find("*/", at + 2);
            if (close == std::string_view::npos)
                return fail(jsonc_error_at(text_, at, "Unterminated block comment"));
            return Scanned{JsoncTokenKind::BlockComment, close + 2 - at};
        }
        return fail(jsonc_error_at(text_, at, "Unexpected character '/'"));
    }

    Result<Scanned> scan_string(std::size_t at) const {
        const char quote = text_[at];
        std::size_t end = at + 1;
        while (true) {
            if (end >= text_.size() || text_[end] == '\n' || text_[end] == '\r')
                return fail(jsonc_error_at(text_, at, "Unterminated string"));
            const char c = text_[end];
            if (c == quote)
                return Scanned{JsoncTokenKind::String, end + 1 - at};
            if (static_cast<unsigned char>(c) < 0x20) {
                return fail(jsonc_error_at(text_, end,
                                           "Unescaped control character " +
                                               describe_character(text_, end) + " in a string"));
            }
            if (c == '\\') {
                end = TRY(scan_escape(end, quote));
                continue;
            }
            ++end;
        }
    }

    // Checks the escape sequence at `at` (a backslash); returns the offset after it.
    Result<std::size_t> scan_escape(std::size_t at, char quote) const {
        const char code = at_or_nul(at + 1);
        switch (code) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            return at + 2;
        case 'u':
            for (std::size_t i = 2; i < 6; ++i) {
                if (!is_hex_digit(at_or_nul(at + i)))
                    return fail(jsonc_error_at(text_, at, "Invalid \\u escape in a string"));
            }
            return at + 6;
        default:
            if (code == '\'' && quote == '\'')
                return at + 2;
            return fail(jsonc_error_at(text_, at, "Invalid escape sequence in a string"));
        }
    }

    Result<Scanned> scan_number(std::size_t at) const {
        std::size_t end = at;
        if (text_[end] == '-' || text_[end] == '+')
            ++end;
        const auto digits = [&](auto accepts) {
            const std::size_t length = run_length(end, accepts);
            end += length;
            return length > 0;
        };
        bool valid = true;
        if (at_or_nul(end) == '0' && (at_or_nul(end + 1) == 'x' || at_or_nul(end + 1) == 'X')) {
            end += 2;
            valid = digits(is_hex_digit);
        } else {
            if (at_or_nul(end) == '0')
                ++end;
            else
                valid = digits(is_digit);
            if (valid && at_or_nul(end) == '.') {
                ++end;
                valid = digits(is_digit);
            }
            if (valid && (at_or_nul(end) == 'e' || at_or_nul(end) == 'E')) {
                ++end;
                if (at_or_nul(end) == '+' || at_or_nul(end) == '-')
                    ++end;
                valid = digits(is_digit);
            }
        }
        // "01", "1x", "0x1.5", "1." or "1+2" must not split into several tokens.
        const char next = at_or_nul(end);
        if (!valid || is_word_part(next) || next == '.' || next == '+' || next == '-')
            return fail(jsonc_error_at(text_, at, "Invalid number"));
        return Scanned{JsoncTokenKind::Number, end - at};
    }

    std::string_view text_;
};

} // namespace

Result<std::vector<JsoncLexeme>> lex_jsonc(std::string_view text) {
    return Scanner(text).run();
}

} // namespace kestrelon
