#include "platform/gtk/tray_icon.h"

#include "platform/gtk/gobject_ptr.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/temporary_name.h"

#include <libayatana-appindicator/app-indicator.h>

namespace kestrelon {
namespace {

constexpr const char* kTrayIconName = "kestrelon-tray";

Status write_icon(const std::string& directory, std::span<const std::uint8_t> png) {
    if (g_mkdir_with_parents(directory.c_str(), 0700) != 0)
        return fail("Could not create the tray icon folder " + directory);
    std::string path = directory + "/" + kTrayIconName + ".png";
    // The shared atomic replace: it never renames over anything but a regular file.
    ReplaceOptions options{.temporary_name = [](int) { return random_temporary_name(); },
                           .mode = std::nullopt,
                           .create_mode = 0644};
    std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
    if (auto replaced = replace_atomically(path, directory, bytes, options); !replaced)
        return fail("Could not write the tray icon " + path + ": " + replaced.error().message);
    return {};
}

} // namespace

Result<std::unique_ptr<TrayIcon>> TrayIcon::create(const std::string& id, const std::string& title,
                                                   std::span<const std::uint8_t> icon_png,
                                                   const std::string& icon_directory) {
    if (icon_png.empty())
        return fail("The tray icon image is missing from this build");
    TRY(write_icon(icon_directory, icon_png));
    AppIndicator* indicator = app_indicator_new_with_path(id.c_str(), kTrayIconName,
                                                          APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                          icon_directory.c_str());
    app_indicator_set_title(indicator, title.c_str());
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    return std::unique_ptr<TrayIcon>(new TrayIcon(indicator));
}

TrayIcon::~TrayIcon() {
    g_object_unref(indicator_);
}

} // namespace kestrelon
