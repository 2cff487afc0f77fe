#pragma once

// Locale-independent Unicode character properties on UTF-8 text: what the
// window rules need to lower-case application names and pick out their
// letters and digits in any script. The tables come from the Unicode
// character database (scripts/gen/unicode_tables.pl).

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrelon {

// Alphabetic, or of a Number category (Nd, Nl, No): "é", "ж", "中", "٣".
bool is_letter_or_digit(char32_t code_point);

// White_Space property: ASCII blanks, U+00A0, U+3000 and the like.
bool is_white_space(char32_t code_point);

// Unicode lower case of the whole text ("İ" becomes "i̇"); ill-formed
// sequences become U+FFFD.
std::string to_lower(std::string_view utf8);

// Valid UTF-8 text without white space at either end.
std::string_view trim_white_space(std::string_view valid_utf8);

// Decodes UTF-8 into code points; ill-formed sequences become U+FFFD.
std::u32string to_code_points(std::string_view utf8);

// The longest prefix of the text that fits in `units` UTF-16 units; a
// character that would straddle the limit is left out whole.
std::string_view first_utf16_units(std::string_view valid_utf8, std::size_t units);

} // namespace kestrelon
