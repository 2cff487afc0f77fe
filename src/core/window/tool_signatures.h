#pragma once

// What a process is, for the focused-tool search: one of the three AI
// tools, a plain shell, a tmux client, or anything else. One table in
// tool_signatures.cpp holds every signature.
//
//     role_of({.command_name = "claude", ...}) == ProcessRole{ProcessKind::Tool, Profile::Claude}

#include "core/vocabulary.h"
#include "core/window/process_table.h"

#include <optional>
#include <string_view>

namespace kestrelon {

enum class ProcessKind : std::uint8_t { Tool, Shell, TmuxClient, Other };

struct ProcessRole {
    ProcessKind kind = ProcessKind::Other;
    // The tool's profile; set only for ProcessKind::Tool.
    std::optional<Profile> tool;

    bool operator==(const ProcessRole&) const = default;
};

ProcessRole role_of(const ProcessRecord& process);

// The tool a terminal's window title names, where the tool sets a title of
// its own; nullopt otherwise (a shell's title names no tool).
std::optional<Profile> tool_of_title(std::string_view title);

// The last component of a path ("/usr/bin/node" -> "node").
std::string_view base_name(std::string_view path);

} // namespace kestrelon
