#pragma once

// The desktop's autostart entry for Kestrelon ("Launch on Startup"): an XDG
// desktop entry in $XDG_CONFIG_HOME/autostart that the session starts at
// login. Written whole and removed through ConfigFiles, never through a link.
//
//     AutostartEntry entry(files, "/home/u/.config", "/opt/kestrelon/kestrelon");
//     entry.enable();   // writes /home/u/.config/autostart/dev.kestrelon.app.desktop

#include "core/adapters/config_files.h"
#include "core/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace kestrelon {

// The entry's text for the given executable; the path is quoted as the
// desktop-entry format asks for arguments with special characters. A path
// that cannot be written there (a line break or another control character,
// bytes that are not UTF-8) is refused.
Result<std::string> autostart_entry_text(std::string_view executable);

class AutostartEntry {
public:
    AutostartEntry(ConfigFiles& files, const std::filesystem::path& config_home,
                   std::string executable);

    const std::filesystem::path& path() const { return path_; }
    bool enabled();
    Status enable();
    // Removing an entry that is not there succeeds.
    Status disable();

private:
    ConfigFiles& files_;
    std::filesystem::path path_;
    std::string executable_;
};

} // namespace kestrelon
