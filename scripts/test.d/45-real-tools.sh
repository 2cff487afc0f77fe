# The adapters against the real Claude Code, Gemini CLI and Codex releases
# from the npm registry; says SKIPPED when the registry is unreachable.
./scripts/check-real-tools build
