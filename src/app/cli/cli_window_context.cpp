#include "app/cli/cli_verbs.h"

#include "app/backend/session_backends.h"

#include "core/json.h"
#include "core/json_text.h"
#include "core/window/window_rules.h"

#include <cstdio>
#include <optional>
#include <string>

namespace kestrelon::cli {

// kestrelon-cli window-context [--exe NAME] [--title TITLE]: the rules applied
// to the given window, or the real foreground window without options (asked
// of the source the session offers).
int run_window_context(Arguments arguments) {
    std::optional<std::string> executable;
    std::optional<std::string> title;
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
        const std::string_view option = arguments[i];
        std::optional<std::string>* target = option == "--exe"     ? &executable
                                             : option == "--title" ? &title
                                                                   : nullptr;
        if (!target || i + 1 >= arguments.size() || target->has_value())
            return usage_error("Usage: kestrelon-cli window-context [--exe NAME] [--title TITLE]");
        *target = std::string(arguments[i + 1]);
    }
    std::optional<ForegroundWindow> window;
    if (executable || title) {
        window = ForegroundWindow{title.value_or(""), executable};
    } else {
        window = open_session_backends(probe_session_facts()).window_source->foreground_window();
    }
    const std::string line = json_text(to_json(window_context_of(window)));
    std::printf("%s\n", line.c_str());
    return 0;
}

} // namespace kestrelon::cli
