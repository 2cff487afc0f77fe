#pragma once

// The shell operations the main window's page may call, each with the
// handler that serves it, as one table: an operation is granted exactly when
// it has a row here, so nothing is granted that no handler serves and no
// handler is reachable without its grant. Names read
// "plugin:<area>|<operation>" ("plugin:store|set", "plugin:window|title").
// A few rows grant what the page's framework may ask for and answer
// "Not available in this shell: <name>".
//
//     const ShellOperation* row = find_shell_operation("plugin:store|get");
//     row->serve(context, ShellCall{"plugin:store|get", arguments, answer});

#include "core/bridge/bridge_answer.h"
#include "core/bridge/bridge_services.h"
#include "core/json.h"
#include "core/result.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace kestrelon {

// What a handler reaches: the services and the router's listener counter.
struct ShellContext {
    BridgeServices& services;
    std::uint64_t& next_listener_id;
};

// One request for a granted operation; the handler answers it, now or later.
struct ShellCall {
    std::string_view operation;
    const Json& arguments;
    const BridgeAnswer& answer;
};

struct ShellOperation {
    std::string_view name;
    void (*serve)(ShellContext& context, const ShellCall& call);
};

// Every granted operation, in the table's order.
std::span<const ShellOperation> shell_operations();

// The row of `name`, or nullptr when it is not granted.
const ShellOperation* find_shell_operation(std::string_view name);

// A settings file the page may name: a plain file name inside the app's data
// folder (no folders, no "." or "..").
Status check_store_file_name(std::string_view file_name);

} // namespace kestrelon
