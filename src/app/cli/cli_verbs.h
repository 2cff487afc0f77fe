#pragma once

// The verbs of kestrelon-cli. Each takes the arguments after the verb and
// returns the process exit status; JSON goes to standard output, one compact
// value per line, and the backend's log lines go to standard error.

#include <span>
#include <string_view>

namespace kestrelon::cli {

using Arguments = std::span<const std::string_view>;

int run_invoke(Arguments arguments);
int run_bindings(Arguments arguments);
int run_simulate(Arguments arguments);
int run_window_context(Arguments arguments);
int run_app(Arguments arguments);

// Prints a usage error as a JSON string on standard output; returns 2.
int usage_error(std::string_view text);

} // namespace kestrelon::cli
