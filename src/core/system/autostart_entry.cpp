#include "core/system/autostart_entry.h"

namespace kestrelon {
namespace {

constexpr std::string_view kEntryName = "dev.kestrelon.app.desktop";

// Inside a quoted Exec argument, '"', '`', '$' and '\' are escaped with a
// backslash; in the desktop file's string syntax the backslash itself doubles.
std::string quoted_exec_argument(std::string_view argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '\\')
            quoted += "\\\\\\\\";
        else if (c == '"' || c == '`' || c == '$')
            quoted += std::string("\\\\") + c;
        else
            quoted += c;
    }
    return quoted + "\"";
}

} // namespace

std::string autostart_entry_text(std::string_view executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.5\n"
           "Name=Kestrelon\n"
           "Comment=Ergonomic Gamepad Interface for AI-Assisted Development\n"
           "Exec=" +
           quoted_exec_argument(executable) +
           "\n"
           "Icon=dev.kestrelon.app\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

AutostartEntry::AutostartEntry(ConfigFiles& files, const std::filesystem::path& config_home,
                               std::string executable)
    : files_(files), path_(config_home / "autostart" / kEntryName),
      executable_(std::move(executable)) {}

bool AutostartEntry::enabled() {
    return files_.entry_exists(path_);
}

Status AutostartEntry::enable() {
    return with_context(files_.write_file_atomically(path_, autostart_entry_text(executable_)),
                        "Could not write the autostart entry");
}

Status AutostartEntry::disable() {
    if (!files_.entry_exists(path_))
        return {};
    if (auto removed = files_.remove_file(path_); !removed)
        return fail("Could not remove the autostart entry " + path_.string() + ": " +
                    removed.error());
    return {};
}

} // namespace kestrelon
