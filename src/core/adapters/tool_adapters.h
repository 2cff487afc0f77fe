#pragma once

// The tool adapters as the command surface sees them:
//
//     auto context = make_system_adapter_context();       // platform/posix
//     auto home = TRY(home_dir(context.environment));
//     for (Profile profile : kAllProfiles) {
//         ToolAdapterStatus status = tool_adapter_status(profile, home, context);
//         engine.set_adapter_mode(profile, status.mode);     // the caller's sync
//         list.push_back(to_json(status));
//     }
//
// install_adapter, repair_adapter and restore_adapter return the profile's
// fresh status on success, or the operation's one-line error text. None of
// them touches the engine: the caller syncs the adapter mode from the record.

#include "core/adapters/adapter_context.h"
#include "core/adapters/tool_adapter_status.h"
#include "core/adapters/tool_list.h"
#include "core/result.h"
#include "core/vocabulary.h"

namespace kestrelon {

Result<ToolAdapterStatus> install_adapter(Profile profile, const AdapterContext& context);
Result<ToolAdapterStatus> repair_adapter(Profile profile, const AdapterContext& context);
Result<ToolAdapterStatus> restore_adapter(Profile profile, const AdapterContext& context);

} // namespace kestrelon
