#include "platform/wayland/wayland_globals.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kestrelon {

Result<std::unique_ptr<WaylandGlobals>> WaylandGlobals::connect() {
    std::unique_ptr<WaylandGlobals> globals(new WaylandGlobals());
    globals->display_ = wl_display_connect(nullptr);
    if (!globals->display_)
        return fail(std::string("could not connect to the Wayland compositor: ") +
                    std::strerror(errno));
    static const wl_registry_listener listener{&WaylandGlobals::on_global,
                                               &WaylandGlobals::on_global_remove};
    globals->registry_ = wl_display_get_registry(globals->display_);
    wl_registry_add_listener(globals->registry_, &listener, globals.get());
    TRY(globals->round_trip());
    return globals;
}

WaylandGlobals::~WaylandGlobals() {
    if (registry_)
        wl_registry_destroy(registry_);
    if (display_)
        wl_display_disconnect(display_);
}

void WaylandGlobals::on_global(void* data, wl_registry*, std::uint32_t name, const char* interface,
                               std::uint32_t version) {
    static_cast<WaylandGlobals*>(data)->globals_.push_back(Global{name, interface, version});
}

void WaylandGlobals::on_global_remove(void* data, wl_registry*, std::uint32_t name) {
    std::erase_if(static_cast<WaylandGlobals*>(data)->globals_,
                  [name](const Global& global) { return global.name == name; });
}

std::optional<WaylandGlobals::Global> WaylandGlobals::offered(std::string_view interface) const {
    const auto found = std::find_if(globals_.begin(), globals_.end(), [&](const Global& global) {
        return global.interface == interface;
    });
    if (found == globals_.end())
        return std::nullopt;
    return *found;
}

std::vector<std::string> WaylandGlobals::interfaces() const {
    std::vector<std::string> names;
    for (const Global& global : globals_)
        names.push_back(global.interface);
    return names;
}

void* WaylandGlobals::bind(const Global& global, const wl_interface* interface,
                           std::uint32_t version) {
    return wl_registry_bind(registry_, global.name, interface, std::min(global.version, version));
}

Status WaylandGlobals::connection_error() const {
    const int error = wl_display_get_error(display_);
    if (error == EPROTO)
        return fail("the Wayland compositor rejected a request");
    return fail(std::string("the Wayland connection broke: ") + std::strerror(error));
}

Status WaylandGlobals::round_trip() {
    if (wl_display_roundtrip(display_) < 0)
        return connection_error();
    return {};
}

Status WaylandGlobals::flush() {
    if (wl_display_flush(display_) < 0 && errno != EAGAIN)
        return connection_error();
    return {};
}

} // namespace kestrelon
