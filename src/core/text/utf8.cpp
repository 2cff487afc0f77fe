#include "core/text/utf8.h"

namespace kestrelon {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the well-formed sequence at `at` (Unicode table 3-7), or 0.
std::size_t valid_sequence_length(std::string_view bytes, std::size_t at) {
    auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(bytes[i]);
    };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

// How many bytes an ill-formed sequence at `at` spans: the maximal prefix of a
// well-formed sequence, at least one byte (so each maximal subpart becomes one
// U+FFFD, as the Unicode standard recommends).
std::size_t ill_formed_length(std::string_view bytes, std::size_t at) {
    std::size_t length = 1;
    for (std::size_t prefix = 2; prefix <= 4 && at + prefix <= bytes.size(); ++prefix) {
        std::string padded(bytes.substr(at, prefix));
        padded.append(4 - prefix, '\x80');
        // A prefix is viable when some continuation could complete it.
        bool viable = false;
        for (unsigned c = 0x80; c <= 0xBF && !viable; ++c) {
            std::string attempt(bytes.substr(at, prefix));
            while (attempt.size() < 4)
                attempt.push_back(static_cast<char>(c));
            viable = valid_sequence_length(attempt, 0) >= prefix;
        }
        if (!viable)
            break;
        length = prefix;
    }
    return length;
}

} // namespace

Status check_utf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t length = valid_sequence_length(bytes, at);
        if (length == 0) {
            return fail("invalid utf-8 sequence of " +
                        std::to_string(ill_formed_length(bytes, at)) + " bytes from index " +
                        std::to_string(at));
        }
        at += length;
    }
    return {};
}

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t length = valid_sequence_length(bytes, at);
        if (length == 0) {
            append_utf8(out, kReplacement);
            at += ill_formed_length(bytes, at);
            continue;
        }
        out.append(bytes.substr(at, length));
        at += length;
    }
    return out;
}

std::size_t count_code_points(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

std::string_view first_code_points(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
            if (seen == count)
                return text.substr(0, at);
            ++seen;
        }
    }
    return text;
}

void append_utf8(std::string& out, char32_t code_point) {
    if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF)
        code_point = kReplacement;
    auto put = [&](unsigned value) {
        out.push_back(static_cast<char>(value));
    };
    if (code_point < 0x80) {
        put(code_point);
    } else if (code_point < 0x800) {
        put(0xC0 | (code_point >> 6));
        put(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        put(0xE0 | (code_point >> 12));
        put(0x80 | ((code_point >> 6) & 0x3F));
        put(0x80 | (code_point & 0x3F));
    } else {
        put(0xF0 | (code_point >> 18));
        put(0x80 | ((code_point >> 12) & 0x3F));
        put(0x80 | ((code_point >> 6) & 0x3F));
        put(0x80 | (code_point & 0x3F));
    }
}

} // namespace kestrelon
