#pragma once

// The tray icon: a status-notifier item (libayatana-appindicator) showing
// the app's icon. It carries no menu and the app handles none of its events.

#include "core/result.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kestrelon {

class TrayIcon {
public:
    // Writes `icon_png` into `icon_directory` (the indicator loads icons by
    // name from a folder) and shows the indicator.
    static Result<std::unique_ptr<TrayIcon>> create(const std::string& id, const std::string& title,
                                                    std::span<const std::uint8_t> icon_png,
                                                    const std::string& icon_directory);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

private:
    explicit TrayIcon(void* indicator) : indicator_(indicator) {}
    void* indicator_; // AppIndicator*, kept out of this header
};

} // namespace kestrelon
