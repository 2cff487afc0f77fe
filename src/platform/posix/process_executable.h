#pragma once

// Which program a process runs, as a window source reports the owner of a
// window it found by process id.

#include <optional>
#include <string>

namespace kestrelon {

// The file name of a process's executable (/proc/PID/exe), or its command
// name (/proc/PID/comm) when the executable is unreadable; nullopt when no
// such process can be read.
std::optional<std::string> executable_name_of(unsigned long pid);

} // namespace kestrelon
