#include "app/desktop/desktop_app.h"
#include "app/desktop/host_configuration.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kHelp =
    "Usage: kestrelon [--help | --version]\n"
    "Drives terminal AI coding tools (Claude Code, Gemini CLI, Codex CLI) and plain\n"
    "shells with a game controller: a window shows the live controller, the labels,\n"
    "the tool adapters and the settings, and the keys go to the focused window.\n"
    "A second start shows the window of the app already running for this user.\n"
    "It needs a graphical display; it takes no other option.\n"
    "\n"
    "Options:\n"
    "  -h, --help\n"
    "      Prints this help and exits.\n"
    "  --version\n"
    "      Prints the version and exits.\n"
    "\n"
    "Environment:\n"
    "  SDL_GAMECONTROLLERCONFIG\n"
    "      Extra controller mapping lines, each ending with a comma.\n"
    "  KESTRELON_AUTOMATION=1\n"
    "      Lets WebKitWebDriver drive the page and enables the automation pad.\n"
    "  WEBKIT_DISABLE_COMPOSITING_MODE=0\n"
    "      Brings WebKit's compositing renderer back (off by default).\n"
    "\n"
    "Files:\n"
    "  $XDG_DATA_HOME/dev.kestrelon.app/kestrelon-settings.json\n"
    "      The settings, shared by the app and kestrelon-cli.\n"
    "  $XDG_RUNTIME_DIR/dev.kestrelon.app/control.sock\n"
    "      The control socket kestrelon-cli app talks to.\n"
    "\n"
    "Example:\n"
    "  kestrelon\n";

} // namespace

// Answers --help and --version for people before anything needs a display.
int main(int argc, char** argv) {
    const std::string_view option = argc == 2 ? argv[1] : "";
    if (option == "--help" || option == "-h") {
        std::fputs(std::string(kHelp).c_str(), stdout);
        return 0;
    }
    if (option == "--version") {
        std::printf("kestrelon %s\n", std::string(kestrelon::host::kVersion).c_str());
        return 0;
    }
    return kestrelon::run_desktop_app(argc, argv);
}
