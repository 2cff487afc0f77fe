#pragma once

// Routes each request from the page's bridge: one of the seventeen commands
// (no grant needed), or a shell operation "plugin:<area>|<operation>" served
// by its row of the main window's grants (shell_operations.h); anything else
// is refused. Requests arrive on the GTK main thread one at a time; a command
// runs to completion before the next request is read.
//
//     router.handle(R"({"cmd":"plugin:store|get","args":{"path":"kestrelon-settings.json","key":"x"}})",
//                   answer); // answers [value, exists]

#include "core/bridge/bridge_answer.h"
#include "core/bridge/bridge_services.h"

#include <cstdint>
#include <string_view>

namespace kestrelon {

class BridgeRouter {
public:
    explicit BridgeRouter(BridgeServices services) : services_(std::move(services)) {}

    // `request` is the page's JSON text {"cmd": name, "args": {...}}.
    void handle(std::string_view request, const BridgeAnswer& answer);

private:
    BridgeServices services_;
    std::uint64_t next_listener_id_ = 1;
};

} // namespace kestrelon
