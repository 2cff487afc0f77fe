#include "core/text/toml_source_map.h"

#include "core/text/utf8.h"

#include <cstdint>

namespace kestrelon {
namespace {

// Deeper nesting than the strict parser allows is refused before the
// recursion could exhaust the stack.
constexpr int kMaxNesting = 300;

bool is_bare_key_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// Characters of numbers, booleans, dates and times.
bool is_scalar_char(char c) {
    return is_bare_key_char(c) || c == '+' || c == '.' || c == ':';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// `1979-05-27` may be followed by a space and a time.
bool looks_like_date(std::string_view token) {
    return token.size() == 10 && token[4] == '-' && token[7] == '-';
}

class SourceScanner {
public:
    explicit SourceScanner(std::string_view text) : text_(text) {}

    Result<TomlSourceMap> run() {
        TomlSourceMap map;
        if (text_.starts_with("\xEF\xBB\xBF"))
            pos_ = 3;
        map.content_begin = pos_;
        map.sections.emplace_back();
        while (true) {
            const std::size_t line_begin = pos_;
            skip_blanks();
            if (at_end())
                break;
            if (peek() == '#' || peek() == '\n' || peek() == '\r') {
                if (auto status = finish_line(); !status)
                    return std::unexpected(status.error());
                continue;
            }
            if (peek() == '[') {
                auto header = scan_header(line_begin);
                if (!header)
                    return std::unexpected(header.error());
                map.sections.push_back(TomlSection{std::move(*header), {}});
                continue;
            }
            auto entry = scan_key_value(0);
            if (!entry)
                return std::unexpected(entry.error());
            if (auto status = finish_line(); !status)
                return std::unexpected(status.error());
            entry->line = {line_begin, pos_};
            map.sections.back().entries.push_back(std::move(*entry));
        }
        return map;
    }

private:
    bool at_end() const { return pos_ >= text_.size(); }
    char peek(std::size_t ahead = 0) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }
    bool looking_at(std::string_view s) const { return text_.substr(pos_).starts_with(s); }

    std::unexpected<std::string> error(std::string_view what) const {
        return fail(std::string(what) + " at byte " + std::to_string(pos_));
    }

    void skip_blanks() {
        while (!at_end() && (peek() == ' ' || peek() == '\t'))
            ++pos_;
    }

    // Consumes one line break (LF or CRLF); false when there is none.
    bool take_newline() {
        if (peek() == '\n') {
            ++pos_;
            return true;
        }
        if (peek() == '\r' && peek(1) == '\n') {
            pos_ += 2;
            return true;
        }
        return false;
    }

    void skip_comment() {
        if (peek() != '#')
            return;
        while (!at_end() && peek() != '\n' && !(peek() == '\r' && peek(1) == '\n'))
            ++pos_;
    }

    // Blanks, an optional comment, then a line break or the end of the text.
    Status finish_line() {
        skip_blanks();
        skip_comment();
        if (at_end() || take_newline())
            return {};
        return error("expected the end of the line");
    }

    // Inside arrays: blanks, comments and line breaks in any number.
    void skip_array_space() {
        while (true) {
            skip_blanks();
            skip_comment();
            if (!take_newline())
                return;
        }
    }

    Result<TomlHeader> scan_header(std::size_t line_begin) {
        TomlHeader header;
        header.array_of_tables = looking_at("[[");
        pos_ += header.array_of_tables ? 2 : 1;
        skip_blanks();
        auto key = scan_key();
        if (!key)
            return std::unexpected(key.error());
        header.key = std::move(*key);
        skip_blanks();
        if (!looking_at(header.array_of_tables ? "]]" : "]"))
            return error("expected the end of a table header");
        pos_ += header.array_of_tables ? 2 : 1;
        if (auto status = finish_line(); !status)
            return std::unexpected(status.error());
        header.line = {line_begin, pos_};
        return header;
    }

    Result<TomlKeyValue> scan_key_value(int depth) {
        TomlKeyValue entry;
        auto key = scan_key();
        if (!key)
            return std::unexpected(key.error());
        entry.key = std::move(*key);
        skip_blanks();
        if (peek() != '=')
            return error("expected '=' after a key");
        ++pos_;
        skip_blanks();
        auto value = scan_value(depth);
        if (!value)
            return std::unexpected(value.error());
        entry.value = std::move(*value);
        entry.line = {entry.key.span.begin, entry.value.span.end};
        return entry;
    }

    Result<TomlKey> scan_key() {
        TomlKey key;
        key.span.begin = pos_;
        while (true) {
            auto segment = scan_simple_key();
            if (!segment)
                return std::unexpected(segment.error());
            key.segments.push_back(std::move(*segment));
            key.span.end = pos_;
            const std::size_t after_segment = pos_;
            skip_blanks();
            if (peek() != '.') {
                pos_ = after_segment;
                return key;
            }
            ++pos_;
            skip_blanks();
        }
    }

    Result<std::string> scan_simple_key() {
        if (peek() == '"')
            return scan_basic_string();
        if (peek() == '\'')
            return scan_literal_string();
        const std::size_t begin = pos_;
        while (!at_end() && is_bare_key_char(peek()))
            ++pos_;
        if (pos_ == begin)
            return error("expected a key");
        return std::string(text_.substr(begin, pos_ - begin));
    }

    Result<TomlValue> scan_value(int depth) {
        if (depth > kMaxNesting)
            return error("values nested too deeply");
        TomlValue value;
        value.span.begin = pos_;
        Status status;
        if (looking_at("\"\"\"") || looking_at("'''") || peek() == '"' || peek() == '\'') {
            value.kind = TomlValue::Kind::string;
            auto text = scan_string();
            if (!text)
                return std::unexpected(text.error());
            value.string = std::move(*text);
        } else if (peek() == '[') {
            value.kind = TomlValue::Kind::array;
            status = scan_array(value, depth);
        } else if (peek() == '{') {
            value.kind = TomlValue::Kind::inline_table;
            status = scan_inline_table(value, depth);
        } else {
            status = scan_scalar();
        }
        if (!status)
            return std::unexpected(status.error());
        value.span.end = pos_;
        return value;
    }

    Status scan_array(TomlValue& array, int depth) {
        ++pos_;
        while (true) {
            skip_array_space();
            if (peek() == ']') {
                ++pos_;
                return {};
            }
            auto element = scan_value(depth + 1);
            if (!element)
                return std::unexpected(element.error());
            array.elements.push_back(std::move(*element));
            skip_array_space();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() != ']')
                return error("expected ',' or ']' in an array");
        }
    }

    Status scan_inline_table(TomlValue& table, int depth) {
        ++pos_;
        skip_blanks();
        if (peek() == '}') {
            ++pos_;
            return {};
        }
        while (true) {
            skip_blanks();
            auto member = scan_key_value(depth + 1);
            if (!member)
                return std::unexpected(member.error());
            table.members.push_back(std::move(*member));
            skip_blanks();
            if (peek() == '}') {
                ++pos_;
                return {};
            }
            if (peek() != ',')
                return error("expected ',' or '}' in an inline table");
            ++pos_;
        }
    }

    // Numbers, booleans, dates and times: validated by the parser, only
    // their extent matters here.
    Status scan_scalar() {
        const std::size_t begin = pos_;
        while (!at_end() && is_scalar_char(peek()))
            ++pos_;
        if (pos_ == begin)
            return error("expected a value");
        if (looks_like_date(text_.substr(begin, pos_ - begin)) && peek() == ' ' &&
            is_digit(peek(1))) {
            ++pos_;
            while (!at_end() && is_scalar_char(peek()))
                ++pos_;
        }
        return {};
    }

    Result<std::string> scan_string() {
        if (looking_at("\"\"\""))
            return scan_multiline_string('"');
        if (looking_at("'''"))
            return scan_multiline_string('\'');
        if (peek() == '"')
            return scan_basic_string();
        return scan_literal_string();
    }

    Result<std::string> scan_literal_string() {
        ++pos_;
        const std::size_t begin = pos_;
        while (!at_end() && peek() != '\'' && peek() != '\n')
            ++pos_;
        if (peek() != '\'')
            return error("unterminated literal string");
        std::string text(text_.substr(begin, pos_ - begin));
        ++pos_;
        return text;
    }

    Result<std::string> scan_basic_string() {
        ++pos_;
        std::string text;
        while (true) {
            if (at_end() || peek() == '\n')
                return error("unterminated string");
            const char c = peek();
            if (c == '"') {
                ++pos_;
                return text;
            }
            if (c == '\\') {
                if (auto status = scan_escape(text); !status)
                    return std::unexpected(status.error());
                continue;
            }
            text.push_back(c);
            ++pos_;
        }
    }

    // A multi-line string: a line break right after the opening quotes is
    // dropped; in basic strings a backslash at the end of a line swallows
    // the line break and the white space that follows. Up to two quotes may
    // stand right before the closing three.
    Result<std::string> scan_multiline_string(char quote) {
        pos_ += 3;
        take_newline();
        std::string text;
        const std::string closing(3, quote);
        while (true) {
            if (at_end())
                return error("unterminated multi-line string");
            if (looking_at(closing)) {
                std::size_t run = 0;
                while (peek(run) == quote && run < 5)
                    ++run;
                text.append(run - 3, quote);
                pos_ += run;
                return text;
            }
            const char c = peek();
            if (looking_at("\r\n")) {
                // Line breaks read as LF, as the strict parser reads them.
                text.push_back('\n');
                pos_ += 2;
                continue;
            }
            if (quote == '"' && c == '\\') {
                if (line_ending_backslash()) {
                    skip_multiline_space();
                    continue;
                }
                if (auto status = scan_escape(text); !status)
                    return std::unexpected(status.error());
                continue;
            }
            text.push_back(c);
            ++pos_;
        }
    }

    // At a backslash: is only white space left before the line break?
    bool line_ending_backslash() const {
        std::size_t at = pos_ + 1;
        while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t'))
            ++at;
        return at < text_.size() &&
               (text_[at] == '\n' ||
                (text_[at] == '\r' && at + 1 < text_.size() && text_[at + 1] == '\n'));
    }

    void skip_multiline_space() {
        ++pos_;
        while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++pos_;
    }

    Status scan_escape(std::string& out) {
        const char kind = peek(1);
        pos_ += 2;
        switch (kind) {
        case 'b':
            out.push_back('\b');
            return {};
        case 't':
            out.push_back('\t');
            return {};
        case 'n':
            out.push_back('\n');
            return {};
        case 'f':
            out.push_back('\f');
            return {};
        case 'r':
            out.push_back('\r');
            return {};
        case 'e':
            out.push_back('\x1B');
            return {};
        case '"':
            out.push_back('"');
            return {};
        case '\\':
            out.push_back('\\');
            return {};
        case 'x':
            return scan_code_point(out, 2);
        case 'u':
            return scan_code_point(out, 4);
        case 'U':
            return scan_code_point(out, 8);
        default:
            return error("unknown escape sequence");
        }
    }

    Status scan_code_point(std::string& out, std::size_t digits) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < digits; ++i) {
            const char c = peek();
            std::uint32_t digit = 0;
            if (c >= '0' && c <= '9')
                digit = static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return error("bad unicode escape");
            value = value * 16 + digit;
            ++pos_;
        }
        append_utf8(out, static_cast<char32_t>(value));
        return {};
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

Result<TomlSourceMap> map_toml_source(std::string_view text) {
    return SourceScanner(text).run();
}

std::size_t toml_line_start(std::string_view text, std::size_t offset) {
    const std::size_t newline = text.substr(0, offset).rfind('\n');
    return newline == std::string_view::npos ? 0 : newline + 1;
}

} // namespace kestrelon
