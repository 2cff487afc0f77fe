#include "app/cli/cli_verbs.h"

#include "core/json.h"
#include "core/json_text.h"
#include "core/version.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace kestrelon::cli {

int usage_error(std::string_view text) {
    std::string line = json_text(Json(std::string(text)));
    std::printf("%s\n", line.c_str());
    return 2;
}

namespace {

struct Verb {
    std::string_view name;
    int (*run)(Arguments);
};

constexpr std::array kVerbs{
    Verb{"invoke", run_invoke},
    Verb{"bindings", run_bindings},
    Verb{"simulate", run_simulate},
    Verb{"window-context", run_window_context},
};

} // namespace
} // namespace kestrelon::cli

int main(int argc, char** argv) {
    using namespace kestrelon::cli;
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.empty())
        return usage_error("Usage: kestrelon-cli invoke|bindings|simulate|window-context ...");
    if (arguments.front() == "--version") {
        std::printf("kestrelon-cli %s\n", std::string(kestrelon::kVersion).c_str());
        return 0;
    }
    for (const Verb& verb : kVerbs) {
        if (verb.name == arguments.front())
            return verb.run(Arguments(arguments).subspan(1));
    }
    return usage_error("Unknown verb: " + std::string(arguments.front()));
}
