#include "core/window/process_table.h"

#include <charconv>

namespace kestrelon {
namespace {

template <typename Number> bool parse_number(std::string_view text, Number& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc{} && end == text.data() + text.size();
}

std::vector<std::string_view> split_on_spaces(std::string_view text) {
    std::vector<std::string_view> fields;
    while (!text.empty()) {
        const auto start = text.find_first_not_of(' ');
        if (start == std::string_view::npos)
            break;
        text.remove_prefix(start);
        const auto end = std::min(text.find(' '), text.size());
        fields.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return fields;
}

} // namespace

std::optional<ProcessRecord> parse_process_stat(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.remove_suffix(1);
    const auto open = line.find(" (");
    const auto close = line.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    ProcessRecord record;
    if (!parse_number(line.substr(0, open), record.pid))
        return std::nullopt;
    record.command_name = std::string(line.substr(open + 2, close - open - 2));
    // After the name: state, ppid, pgrp, session, tty_nr, tpgid, ...
    const auto fields = split_on_spaces(line.substr(close + 1));
    if (fields.size() < 6 || !parse_number(fields[1], record.parent) ||
        !parse_number(fields[2], record.process_group) ||
        !parse_number(fields[4], record.terminal) ||
        !parse_number(fields[5], record.foreground_group))
        return std::nullopt;
    return record;
}

std::vector<std::string> parse_command_line(std::string_view bytes) {
    std::vector<std::string> arguments;
    while (!bytes.empty()) {
        const auto end = std::min(bytes.find('\0'), bytes.size());
        arguments.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
    }
    return arguments;
}

std::optional<std::string> terminal_path_of(long device) {
    // The kernel's encoding: major in bits 8-19, minor in bits 0-7 and 20-31.
    const long major = (device >> 8) & 0xfff;
    const long minor = (device & 0xff) | ((device >> 12) & 0xfff00);
    if (major >= 136 && major <= 143)
        return "/dev/pts/" + std::to_string((major - 136) * 256 + minor);
    if (major == 4 && minor >= 1 && minor < 64)
        return "/dev/tty" + std::to_string(minor);
    return std::nullopt;
}

} // namespace kestrelon
