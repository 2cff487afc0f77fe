#include "core/window/tool_signatures.h"

#include <algorithm>
#include <array>

namespace kestrelon {
namespace {

// Up to three names of one kind; empty entries are unused.
using Names = std::array<std::string_view, 3>;

struct ToolSignature {
    Profile profile;
    // The kernel command names the tool runs under.
    Names command_names;
    // The file names of its native executable.
    Names executable_names;
    // The file names of the script a JavaScript runtime is started with.
    Names script_names;
    // How the window title the tool sets begins; empty when it sets none we
    // know, so its window in a shared terminal server is left alone.
    Names title_prefixes;
};

// How each tool shows in /proc and in the terminal's title (the pinned
// releases are measured by scripts/check-real-tools, which prints each
// tree):
// - Claude Code sets its process title to `claude`: comm and argv[0] read
//   "claude" whether it runs from the npm package (`node .../cli.js`) or as
//   the native build; the npm package of the pinned release starts the
//   native build, exe `claude.exe`. It sets the terminal title to
//   "Claude Code", later "✳ <task>" while it works.
// - Gemini CLI runs as `node` with its bundle in argv (the `gemini` link or
//   `bundle/gemini.js`), and relaunches itself as a child node process with
//   a larger heap (--max-old-space-size) and the same script; both match,
//   the parent first. Its
//   title reads "Gemini - <folder>".
// - Codex's npm launcher `node .../bin/codex.js` (argv: the `.bin/codex`
//   link) starts a native `codex` binary (the pinned release's is
//   `vendor/x86_64-unknown-linux-musl/bin/codex`, comm "codex"; others are
//   named `codex-<target triple>`, comm truncated to 15 bytes); the launcher
//   matches first, the binary on its own too. No title
//   of its own is known, so a Codex tab in a shared terminal server is left
//   unchanged.
constexpr std::array kToolSignatures{
    ToolSignature{Profile::Claude,
                  {"claude"},
                  {"claude", "claude.exe"},
                  {"claude", "cli.js"},
                  {"Claude Code", "\u2733 "}},
    ToolSignature{Profile::Gemini, {"gemini"}, {"gemini"}, {"gemini", "gemini.js"}, {"Gemini - "}},
    ToolSignature{Profile::Codex,
                  {"codex", "codex-x86_64-un", "codex-aarch64-u"},
                  {"codex", "codex-x86_64-unknown-linux-musl", "codex-aarch64-unknown-linux-musl"},
                  {"codex", "codex.js"},
                  {}},
};

// Interactive shells: what a terminal shows when no tool runs in it.
constexpr std::array<std::string_view, 12> kShellNames{
    "sh", "bash", "dash", "zsh", "fish", "ksh", "mksh", "tcsh", "csh", "pwsh", "nu", "elvish"};

// The runtimes a tool's script runs under.
constexpr std::array<std::string_view, 4> kScriptRuntimes{"node", "nodejs", "bun", "deno"};

bool is_one_of(std::string_view name, const Names& names) {
    return !name.empty() && std::ranges::find(names, name) != names.end();
}

bool is_runtime(const ProcessRecord& process) {
    const auto named = [&](std::string_view name) {
        return std::ranges::find(kScriptRuntimes, name) != kScriptRuntimes.end();
    };
    return named(process.command_name) ||
           (process.executable_name && named(*process.executable_name));
}

// The script a runtime was started with: its first argument that is no
// option ("node --max-old-space-size=8192 /x/gemini.js" -> "gemini.js").
std::optional<std::string_view> script_of(const ProcessRecord& process) {
    for (std::size_t i = 1; i < process.arguments.size(); ++i)
        if (!process.arguments[i].starts_with('-'))
            return base_name(process.arguments[i]);
    return std::nullopt;
}

// Claude's "cli.js" is a common name: it counts only inside its package.
bool script_matches(const ToolSignature& tool, const ProcessRecord& process) {
    const auto script = script_of(process);
    if (!script || !is_one_of(*script, tool.script_names))
        return false;
    if (*script != "cli.js")
        return true;
    return std::ranges::any_of(process.arguments,
                               [](const auto& a) { return a.contains("/claude-code/"); });
}

bool matches(const ToolSignature& tool, const ProcessRecord& process) {
    if (is_one_of(process.command_name, tool.command_names))
        return true;
    if (process.executable_name && is_one_of(*process.executable_name, tool.executable_names))
        return true;
    // A shebang script keeps the runtime as comm and exe.
    return is_runtime(process) && script_matches(tool, process);
}

bool is_shell(const ProcessRecord& process) {
    // A login shell's comm reads "-bash".
    std::string_view name = process.command_name;
    if (name.starts_with('-'))
        name.remove_prefix(1);
    return std::ranges::find(kShellNames, name) != kShellNames.end();
}

bool is_tmux_client(const ProcessRecord& process) {
    // tmux names its processes "tmux: client" and "tmux: server"; the server
    // daemonises, so a tmux process under a terminal is a client.
    return process.command_name == "tmux: client" ||
           (process.command_name == "tmux" && process.executable_name == "tmux");
}

} // namespace

std::string_view base_name(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

ProcessRole role_of(const ProcessRecord& process) {
    for (const auto& tool : kToolSignatures)
        if (matches(tool, process))
            return {ProcessKind::Tool, tool.profile};
    if (is_tmux_client(process))
        return {ProcessKind::TmuxClient, std::nullopt};
    if (is_shell(process))
        return {ProcessKind::Shell, std::nullopt};
    return {};
}

std::optional<Profile> tool_of_title(std::string_view title) {
    for (const auto& tool : kToolSignatures)
        if (std::ranges::any_of(tool.title_prefixes, [&](std::string_view prefix) {
                return !prefix.empty() && title.starts_with(prefix);
            }))
            return tool.profile;
    return std::nullopt;
}

} // namespace kestrelon
