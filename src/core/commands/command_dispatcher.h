#pragma once

// The seventeen commands the web UI calls, behind one entry point shared by
// the desktop shell's bridge, kestrelon-cli and the tests.
//
//     CommandOutcome outcome = dispatcher.dispatch("set_active_profile",
//                                                  Json{{"profileId", "gemini"}});

#include "core/json.h"

#include <string_view>

namespace kestrelon {

struct CommandOutcome {
    enum class Kind {
        Ok,         // value is the command's JSON result
        Failed,     // value is the command's error text as a JSON string
        ShellError, // no such command, missing or ill-typed argument, arguments
                    // not an object: value is the shell's error text; nothing ran
    };
    Kind kind = Kind::Ok;
    Json value;
};

} // namespace kestrelon
