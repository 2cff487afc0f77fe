#include "core/window/tool_signatures.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

ProcessRecord process(std::string comm, std::optional<std::string> exe,
                      std::vector<std::string> argv) {
    ProcessRecord record;
    record.command_name = std::move(comm);
    record.executable_name = std::move(exe);
    record.arguments = std::move(argv);
    return record;
}

TEST(ToolSignatures, EachToolIsKnownByHowItShowsInProc) {
    const ProcessRole claude{ProcessKind::Tool, Profile::Claude};
    const ProcessRole gemini{ProcessKind::Tool, Profile::Gemini};
    const ProcessRole codex{ProcessKind::Tool, Profile::Codex};
    const ProcessRole shell{ProcessKind::Shell, std::nullopt};
    const ProcessRole tmux{ProcessKind::TmuxClient, std::nullopt};
    const ProcessRole other{};
    struct Case {
        const char* desc;
        ProcessRecord process;
        ProcessRole want;
    };
    const Case cases[] = {
        {"claude's process title", process("claude", "node", {"claude"}), claude},
        {"claude native, exe named by version", process("claude", "2.0.14", {"claude"}), claude},
        {"claude before it sets its title",
         process("node", "node",
                 {"node", "/usr/lib/node_modules/@anthropic-ai/claude-code/cli.js"}),
         claude},
        {"another package's cli.js", process("node", "node", {"node", "/srv/app/cli.js"}), other},
        {"gemini launched through its link",
         process("node", "node", {"node", "/usr/local/bin/gemini"}), gemini},
        {"gemini's relaunched child behind runtime options",
         process("node", "node",
                 {"node", "--max-old-space-size=8192",
                  "/usr/lib/node_modules/@google/gemini-cli/bundle/gemini.js", "--yolo"}),
         gemini},
        {"codex's npm launcher",
         process("node", "node", {"node", "/usr/lib/node_modules/@openai/codex/bin/codex.js"}),
         codex},
        {"codex's native binary, comm cut to 15 bytes",
         process("codex-x86_64-un", "codex-x86_64-unknown-linux-musl", {"codex"}), codex},
        {"codex's native binary", process("codex", "codex", {"codex"}), codex},
        // As the pinned releases show in /proc (scripts/check-real-tools).
        {"the pinned claude: native build from the npm package",
         process("claude", "claude.exe", {"/cache/node_modules/.bin/claude"}), claude},
        {"the pinned claude before its title, by its exe",
         process("claude.exe", "claude.exe", {"/cache/node_modules/.bin/claude"}), claude},
        {"the pinned gemini's relaunched child",
         process(
             "node", "node",
             {"/usr/bin/node", "--max-old-space-size=12052", "/cache/node_modules/.bin/gemini"}),
         gemini},
        {"the pinned codex's launcher through the .bin link",
         process("node", "node", {"node", "/cache/node_modules/.bin/codex"}), codex},
        {"a tool's name as a plain argument", process("vim", "vim", {"vim", "codex"}), other},
        {"a node script that is no tool",
         process("node", "node", {"node", "--inspect", "server.js", "gemini"}), other},
        {"a tool-like prefix", process("codex-helper", "codex-helper", {"codex-helper"}), other},
        {"bash", process("bash", "bash", {"bash"}), shell},
        {"a login shell", process("-zsh", "zsh", {"-zsh"}), shell},
        {"pwsh", process("pwsh", "pwsh", {"pwsh"}), shell},
        {"tmux client", process("tmux: client", "tmux", {"tmux", "-S", "/tmp/s", "attach"}), tmux},
        {"tmux before it names itself", process("tmux", "tmux", {"tmux"}), tmux},
        {"tmux server", process("tmux: server", "tmux", {"tmux", "new"}), other},
        {"an editor", process("vim", "vim.basic", {"vim", "notes"}), other},
        {"an unreadable exe", process("python3", std::nullopt, {}), other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(role_of(c.process), c.want) << c.desc;
}

TEST(ToolSignatures, OnlyATitleTheToolSetsNamesIt) {
    struct Case {
        const char* title;
        std::optional<Profile> want;
    };
    const Case cases[] = {
        {"Claude Code", Profile::Claude},
        {"\u2733 Fix the failing test", Profile::Claude},
        {"Gemini - kestrelon", Profile::Gemini},
        {"dev@host: ~/src/kestrelon", std::nullopt},
        {"vim codex.toml", std::nullopt},
        {"notes about Claude Code", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tool_of_title(c.title), c.want) << c.title;
}

} // namespace
} // namespace kestrelon
