#pragma once

// Where the remote-desktop portal's restore token is kept between runs: a
// file only the user can read (0600) in the app's data folder. A token is
// good for one start, so each new one replaces the last. Never logged.
//
//     RestoreTokenFile file(data_folder / "remote-desktop-restore-token");
//     std::optional<std::string> token = file.read();

#include "core/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

class RestoreTokenFile {
public:
    explicit RestoreTokenFile(std::filesystem::path path) : path_(std::move(path)) {}

    // The stored token; nullopt when there is none (or it cannot be read).
    std::optional<std::string> read() const;
    // Replaces the stored token; the error names the file, never the token.
    Status write(std::string_view token) const;

private:
    std::filesystem::path path_;
};

} // namespace kestrelon
