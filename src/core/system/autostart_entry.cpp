#include "core/system/autostart_entry.h"

#include "core/text/utf8.h"

#include <algorithm>

namespace kestrelon {
namespace {

constexpr std::string_view kEntryName = "dev.kestrelon.app.desktop";

bool is_control_character(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// The Exec key's value, one quoted argument. Inside the quotes '"', '`', '$'
// and '\' are escaped with a backslash, and '%' doubles (a single one starts
// a field code the launcher expands); the desktop file's string syntax then
// doubles every backslash once more. Quoting covers every other reserved
// character (space, ';', '&', '#', ...). A line break cannot be quoted at
// all: it would end the line and start another key.
Result<std::string> quoted_exec_argument(std::string_view argument) {
    if (std::any_of(argument.begin(), argument.end(), is_control_character))
        return fail("its path contains a line break or another control character");
    if (Status utf8 = check_utf8(argument); !utf8)
        return fail("its path is not valid UTF-8 (" + utf8.error() + ")");
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '\\')
            quoted += "\\\\\\\\";
        else if (c == '"' || c == '`' || c == '$')
            quoted += std::string("\\\\") + c;
        else if (c == '%')
            quoted += "%%";
        else
            quoted += c;
    }
    return quoted + "\"";
}

} // namespace

// Version 1.4: desktop-file-validate (0.26, Debian 12) refuses 1.5, and the
// entry uses nothing newer.
Result<std::string> autostart_entry_text(std::string_view executable) {
    // The path stays out of the text: it may be the line break itself.
    const std::string exec = TRY(with_context(quoted_exec_argument(executable),
                                              "The autostart entry cannot name this executable"));
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.4\n"
           "Name=Kestrelon\n"
           "Comment=Ergonomic Gamepad Interface for AI-Assisted Development\n"
           "Exec=" +
           exec +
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
    const std::string text = TRY(autostart_entry_text(executable_));
    return with_context(files_.write_file_atomically(path_, text),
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
