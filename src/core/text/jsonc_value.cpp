#include "core/text/jsonc_value.h"

#include "core/text/utf8.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace kestrelon {
namespace {

unsigned hex_digit_value(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    return static_cast<unsigned>(c - 'A' + 10);
}

char32_t read_hex4(std::string_view text) {
    char32_t value = 0;
    for (char c : text.substr(0, 4))
        value = value * 16 + hex_digit_value(c);
    return value;
}

bool is_high_surrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool is_low_surrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Decodes the escape at `at` (just after the backslash) into `out`; returns
// the offset after the escape. The lexer has checked its form already.
std::size_t decode_escape(std::string_view body, std::size_t at, std::string& out) {
    switch (const char code = body[at]) {
    case 'b':
        out += '\b';
        return at + 1;
    case 'f':
        out += '\f';
        return at + 1;
    case 'n':
        out += '\n';
        return at + 1;
    case 'r':
        out += '\r';
        return at + 1;
    case 't':
        out += '\t';
        return at + 1;
    case 'u': {
        char32_t code_point = read_hex4(body.substr(at + 1));
        std::size_t next = at + 5;
        const bool pair_follows = body.substr(next, 2) == "\\u" && body.size() >= next + 6;
        if (is_high_surrogate(code_point) && pair_follows) {
            const char32_t low = read_hex4(body.substr(next + 2));
            if (is_low_surrogate(low)) {
                code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
                next += 6;
            }
        }
        append_utf8(out, code_point); // a lone surrogate becomes U+FFFD
        return next;
    }
    default: // '"', '\'', '\\', '/'
        out += code;
        return at + 1;
    }
}

Json hexadecimal_value(std::string_view digits, bool negative) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t magnitude = 0;
    double approximate = 0;
    bool overflow = false;
    for (char c : digits) {
        const unsigned digit = hex_digit_value(c);
        approximate = approximate * 16 + digit;
        overflow = overflow || magnitude > (kMax - digit) / 16;
        magnitude = magnitude * 16 + digit;
    }
    if (overflow)
        return negative ? -approximate : approximate;
    if (!negative)
        return magnitude;
    constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
    if (magnitude > kMinMagnitude)
        return -approximate;
    if (magnitude == 0)
        return 0;
    return -static_cast<std::int64_t>(magnitude - 1) - 1;
}

Json number_value(std::string_view text) {
    const bool negative = text.front() == '-';
    if (text.front() == '+')
        text.remove_prefix(1);
    const std::string_view unsigned_text = negative ? text.substr(1) : text;
    if (unsigned_text.size() > 2 && (unsigned_text[1] == 'x' || unsigned_text[1] == 'X'))
        return hexadecimal_value(unsigned_text.substr(2), negative);
    // What is left is a strict JSON number.
    Json value = Json::parse(text, nullptr, false);
    if (!value.is_discarded())
        return value;
    // nlohmann rejects decimal numbers beyond the range of a double.
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    return negative ? -kInfinity : kInfinity;
}

const JsoncNode& member_value(const JsoncNode& member) {
    return *member.nodes().front();
}

} // namespace

std::string jsonc_string_value(const JsoncToken& token) {
    if (token.kind != JsoncTokenKind::String)
        return token.text;
    const std::string_view body = std::string_view(token.text).substr(1, token.text.size() - 2);
    std::string out;
    out.reserve(body.size());
    for (std::size_t at = 0; at < body.size();) {
        if (body[at] == '\\') {
            at = decode_escape(body, at + 1, out);
            continue;
        }
        out += body[at++];
    }
    return out;
}

Json jsonc_to_json(const JsoncNode& value) {
    switch (value.kind) {
    case JsoncNodeKind::Array: {
        Json array = Json::array();
        for (const JsoncNode* element : value.nodes())
            array.push_back(jsonc_to_json(*element));
        return array;
    }
    case JsoncNodeKind::Object: {
        Json object = Json::object();
        for (const JsoncNode* member : value.nodes())
            object[jsonc_string_value(member->first_token())] =
                jsonc_to_json(member_value(*member));
        return object;
    }
    case JsoncNodeKind::Member:
        return jsonc_to_json(member_value(value));
    case JsoncNodeKind::String:
        return jsonc_string_value(value.first_token());
    case JsoncNodeKind::Number:
        return number_value(value.first_token().text);
    case JsoncNodeKind::Boolean:
        return value.first_token().text == "true";
    case JsoncNodeKind::Null:
        break;
    }
    return nullptr;
}

} // namespace kestrelon
