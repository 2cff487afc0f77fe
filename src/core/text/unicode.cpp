#include "core/text/unicode.h"

#include "core/text/utf8.h"

#include <algorithm>
#include <cstdint>

namespace kestrelon {
namespace {

struct CodePointRange {
    std::uint32_t first;
    std::uint32_t last;
};

struct CaseMapping {
    std::uint32_t from;
    std::uint32_t to;
};

#include "core/text/unicode_tables.inc"

constexpr char32_t kCapitalIWithDot = 0x130;
constexpr char32_t kCombiningDotAbove = 0x307;

// Decodes the sequence at `at` of valid UTF-8 and moves `at` past it.
char32_t next_code_point(std::string_view text, std::size_t& at) {
    auto byte = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(text[i]));
    };
    const char32_t lead = byte(at);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code_point = length == 1   ? lead
                          : length == 2 ? lead & 0x1F
                          : length == 3 ? lead & 0x0F
                                        : lead & 0x07;
    for (std::size_t i = 1; i < length; ++i)
        code_point = (code_point << 6) | (byte(at + i) & 0x3F);
    at += length;
    return code_point;
}

char32_t lower_case_of(char32_t code_point) {
    if (code_point < 0x80)
        return code_point >= 'A' && code_point <= 'Z' ? code_point + 32 : code_point;
    const auto* found = std::lower_bound(
        std::begin(kLowerCase), std::end(kLowerCase), code_point,
        [](const CaseMapping& mapping, char32_t value) { return mapping.from < value; });
    if (found != std::end(kLowerCase) && found->from == code_point)
        return found->to;
    return code_point;
}

} // namespace

bool is_letter_or_digit(char32_t code_point) {
    const auto* found = std::upper_bound(
        std::begin(kLettersAndDigits), std::end(kLettersAndDigits), code_point,
        [](char32_t value, const CodePointRange& range) { return value < range.first; });
    if (found == std::begin(kLettersAndDigits))
        return false;
    return code_point <= std::prev(found)->last;
}

bool is_white_space(char32_t code_point) {
    switch (code_point) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return code_point >= 0x2000 && code_point <= 0x200A;
    }
}

std::u32string to_code_points(std::string_view utf8) {
    std::string valid;
    if (!is_valid_utf8(utf8)) {
        valid = decode_utf8_lossy(utf8);
        utf8 = valid;
    }
    std::u32string result;
    for (std::size_t at = 0; at < utf8.size();)
        result.push_back(next_code_point(utf8, at));
    return result;
}

std::string to_lower(std::string_view utf8) {
    std::string result;
    for (char32_t code_point : to_code_points(utf8)) {
        // The one full mapping that is longer than one code point.
        if (code_point == kCapitalIWithDot) {
            result += 'i';
            append_utf8(result, kCombiningDotAbove);
            continue;
        }
        append_utf8(result, lower_case_of(code_point));
    }
    return result;
}

std::string_view trim_white_space(std::string_view valid_utf8) {
    std::size_t begin = valid_utf8.size();
    std::size_t end = 0;
    for (std::size_t at = 0; at < valid_utf8.size();) {
        const std::size_t start = at;
        if (is_white_space(next_code_point(valid_utf8, at)))
            continue;
        begin = std::min(begin, start);
        end = at;
    }
    if (begin >= end)
        return {};
    return valid_utf8.substr(begin, end - begin);
}

std::string_view first_utf16_units(std::string_view valid_utf8, std::size_t units) {
    std::size_t used = 0;
    std::size_t at = 0;
    while (at < valid_utf8.size()) {
        std::size_t next = at;
        const std::size_t width = next_code_point(valid_utf8, next) > 0xFFFF ? 2 : 1;
        if (used + width > units)
            break;
        used += width;
        at = next;
    }
    return valid_utf8.substr(0, at);
}

} // namespace kestrelon
