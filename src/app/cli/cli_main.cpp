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

// One row per verb: what runs it and what its help says.
struct Verb {
    std::string_view name;
    int (*run)(Arguments);
    std::string_view synopsis;
    std::string_view summary;
    std::string_view example;
};

constexpr std::array kVerbs{
    Verb{"invoke", run_invoke, "invoke COMMAND [JSON-ARGS]",
         "Runs one of the seventeen commands on a fresh backend in this process\n"
         "and prints its JSON result (exit 1: the command failed).",
         "kestrelon-cli invoke set_active_profile '{\"profileId\": \"gemini\"}'"},
    Verb{"bindings", run_bindings, "bindings PROFILE [--variant VARIANT] [--optimized]",
         "Prints the base and command layers of a profile: each input's action,\n"
         "whether it is available, its keys and why not.",
         "kestrelon-cli bindings claude --variant bash"},
    Verb{"simulate", run_simulate, "simulate TIMELINE.json",
         "Runs the engine tick on a simulated clock with a scripted controller and\n"
         "prints the keys, wheel steps, action events and last controller state.",
         "kestrelon-cli simulate timeline.json"},
    Verb{"window-context", run_window_context, "window-context [--exe NAME] [--title TITLE]",
         "Prints the window context the foreground-window rules give for a window\n"
         "(without options: the real foreground window).",
         "kestrelon-cli window-context --exe bash --title 'vim notes.txt'"},
    Verb{"app", run_app,
         "app invoke COMMAND [JSON-ARGS] | app show | app pad connect [NAME]\n"
         "    | app pad set INPUT=VALUE... | app pad disconnect",
         "Talks to the running desktop app of this user through its control socket\n"
         "(exit 3: it is not running). The pad needs an app started with\n"
         "KESTRELON_AUTOMATION=1.",
         "kestrelon-cli app pad set south=1 left_x=-0.5"},
};

constexpr std::string_view kHelpHeader =
    "Usage: kestrelon-cli VERB [ARGUMENT...]\n"
    "Runs Kestrelon's backend without a window, for a terminal, a script or a test.\n"
    "Every verb prints JSON on standard output, one compact value per line; log\n"
    "lines go to standard error.\n";

constexpr std::string_view kHelpFooter =
    "Options:\n"
    "  -h, --help, help [VERB]\n"
    "      Prints this help, or one verb's, and exits.\n"
    "  --version\n"
    "      Prints the version and exits.\n"
    "\n"
    "Exit status:\n"
    "  0 success, 1 the command failed, 2 a usage error, 3 the app is not running.\n";

std::string indented(std::string_view text, std::string_view indent) {
    std::string out(indent);
    for (char c : text) {
        out += c;
        if (c == '\n')
            out += indent;
    }
    return out + "\n";
}

std::string verb_help(const Verb& verb) {
    return indented(verb.synopsis, "  ") + indented(verb.summary, "      ") +
           indented("Example: " + std::string(verb.example), "      ");
}

int print_help(Arguments topic) {
    std::string text;
    if (topic.empty()) {
        text = std::string(kHelpHeader) + "\nVerbs:\n";
        for (const Verb& verb : kVerbs)
            text += verb_help(verb);
        text += "\n" + std::string(kHelpFooter);
    }
    for (const Verb& verb : kVerbs) {
        if (!topic.empty() && verb.name == topic.front())
            text = "Usage:\n" + verb_help(verb);
    }
    if (text.empty())
        return usage_error("Unknown verb: " + std::string(topic.front()));
    std::fputs(text.c_str(), stdout);
    return 0;
}

} // namespace
} // namespace kestrelon::cli

int main(int argc, char** argv) {
    using namespace kestrelon::cli;
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.empty())
        return usage_error("Usage: kestrelon-cli invoke|bindings|simulate|window-context|app ...");
    const std::string_view first = arguments.front();
    if (first == "--version") {
        std::printf("kestrelon-cli %s\n", std::string(kestrelon::kVersion).c_str());
        return 0;
    }
    if (first == "--help" || first == "-h" || first == "help")
        return print_help(Arguments(arguments).subspan(1));
    for (const Verb& verb : kVerbs) {
        if (verb.name == first)
            return verb.run(Arguments(arguments).subspan(1));
    }
    return usage_error("Unknown verb: " + std::string(first));
}
