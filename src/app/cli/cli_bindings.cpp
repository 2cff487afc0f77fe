#include "app/cli/cli_verbs.h"

namespace kestrelon::cli {

// FIXME: not built yet; answers a usage error.
int run_bindings(Arguments) {
    return usage_error("This verb is not available yet");
}

} // namespace kestrelon::cli
