#pragma once

// The foreground-window record `WindowContext` that get_window_context
// answers, and what a platform source reports about the foreground window.

#include "core/json.h"

#include <optional>
#include <string>

namespace kestrelon {

struct WindowContext {
    std::string app_name = "Unknown";
    std::string window_title;
    std::optional<std::string> file_name;
    std::optional<std::string> file_extension;
    std::string app_id = "unknown";

    bool operator==(const WindowContext&) const = default;
};

// Members in order: app_name, window_title, file_name, file_extension, app_id.
Json to_json(const WindowContext& context);

// What the platform found out about the foreground window: its title (valid
// UTF-8, at most 511 UTF-16 units) and the file name of its owner's
// executable, nullopt when no process could be read.
struct ForegroundWindow {
    std::string title;
    std::optional<std::string> executable_name;
};

// Finds the foreground window; nullopt when there is none (or no display).
class WindowContextSource {
public:
    virtual ~WindowContextSource() = default;
    virtual std::optional<ForegroundWindow> foreground_window() = 0;
};

} // namespace kestrelon
