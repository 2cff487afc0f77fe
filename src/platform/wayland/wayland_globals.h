#pragma once

// A client connection to the Wayland compositor named by WAYLAND_DISPLAY and
// the globals it offered this client, found with one registry round trip.
// KWin offers its privileged globals (fake input, window management) only to
// programs its desktop entries grant them, so "offered" is the question a
// caller asks before binding.
//
//     auto connection = TRY(WaylandGlobals::connect());
//     if (auto name = connection->offered("org_kde_kwin_fake_input")) ...

#include "core/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_interface;

namespace kestrelon {

class WaylandGlobals {
public:
    struct Global {
        std::uint32_t name = 0;
        std::string interface;
        std::uint32_t version = 0;
    };

    // Fails when there is no compositor to connect to.
    static Result<std::unique_ptr<WaylandGlobals>> connect();
    ~WaylandGlobals();
    WaylandGlobals(const WaylandGlobals&) = delete;
    WaylandGlobals& operator=(const WaylandGlobals&) = delete;

    // The global of that interface, if the compositor offered it.
    std::optional<Global> offered(std::string_view interface) const;
    // Every interface the compositor offered, in the order it told them.
    std::vector<std::string> interfaces() const;
    // Binds an offered global at the lower of its version and `version`.
    void* bind(const Global& global, const wl_interface* interface, std::uint32_t version);

    // Sends what is queued and handles every event up to now; fails when the
    // connection broke (the compositor quit or rejected a request).
    Status round_trip();
    // Sends what is queued without waiting.
    Status flush();

    wl_display* display() const { return display_; }

private:
    WaylandGlobals() = default;
    static void on_global(void* data, wl_registry* registry, std::uint32_t name,
                          const char* interface, std::uint32_t version);
    static void on_global_remove(void* data, wl_registry* registry, std::uint32_t name);
    Status connection_error() const;

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    std::vector<Global> globals_;
};

} // namespace kestrelon
