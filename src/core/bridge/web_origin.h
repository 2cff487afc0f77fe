#pragma once

// The origin of a web address, written once the way a browser writes it:
// "scheme://host[:port]" with the scheme and host in lower case and the port
// as a number, left out when it is the scheme's default. The page's
// content-security policy and the shell's check of the help frame both use
// it, so a source the policy allows is exactly an origin the frame check
// lets through.
//
//     web_origin("HTTPS://Help.Example.com:0443/v1?x") // "https://help.example.com"
//     web_origin("http://127.0.0.1:8731/")              // "http://127.0.0.1:8731"
//     web_origin("https://a.example:99999")             // nullopt

#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

// Nullopt for anything that is not a plain http(s) address: another scheme,
// user information, an IPv6 literal, a port that is empty, not decimal or
// over 65535, or a character that could not be part of the address (a
// space, quote, comma or semicolon would let a setting rewrite the policy).
// Blanks around the address are forgiven, as the page forgives them.
std::optional<std::string> web_origin(std::string_view address);

} // namespace kestrelon
