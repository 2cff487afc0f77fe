#pragma once

// Finds a tool's executable and judges its `--version` against the tool's
// capability table. Every problem with a candidate only moves on to the next.

#include "core/adapters/adapter_context.h"
#include "core/vocabulary.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

// A Semantic Versioning 2.0.0 version.
struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;
    std::string build;

    friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

// Strict parsing: three numeric parts without leading zeros, optional
// pre-release and build; "2.1" and "02.1.0" are not versions.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// The first word of the text that is a version once stripped of surrounding
// characters other than ASCII letters, digits, '.', '-' and '+':
// "2.1.20 (Claude Code)" gives 2.1.20, "release-0.35.0" gives none.
std::optional<SemanticVersion> find_version(std::string_view text);

// The capability table: claude from 2.1.18, gemini from 0.35.0, codex from
// 0.145.0, terminal never.
bool version_supported(Profile profile, const SemanticVersion& version);

// The version text of a tool's output (standard output then standard error):
// the first non-blank line, trimmed, cut to 120 characters; the id followed by
// " version unavailable" when there is none or the output is not UTF-8.
std::string version_text_from_output(Profile profile, std::string_view output);

// The places tried in order, without repeats: the bare name, each PATH
// directory, the usual per-user and system bin directories (and, for codex,
// the desktop app's bundled copy).
std::vector<std::string> detection_candidates(Profile profile, const std::filesystem::path& home,
                                              const std::optional<std::string>& path_variable);

// How long a tool may take to answer `--version`: Gemini relaunches itself
// and takes several seconds on a quiet machine.
inline constexpr std::chrono::milliseconds kVersionDeadline{10'000};

struct CliDetection {
    std::optional<std::string> version_text;
    std::optional<std::string> executable_path;
    std::optional<SemanticVersion> parsed_version;
    bool detected = false;
    bool supported = false;
    // When nothing answered: the first candidate that exists but did not
    // answer `--version` before the deadline.
    std::optional<std::string> timed_out_path;
};

// Runs the candidates' `--version` until one answers. For `terminal` no
// process starts: detected, never supported, the shell from SHELL.
// A candidate that names the same file as one tried before (the bare name
// and its PATH entry, `dir//bin` and `dir/bin`, two links to one file) is
// not run again, and an executable the context's cache knows is not run
// at all.
CliDetection detect_cli(Profile profile, const std::filesystem::path& home,
                        const AdapterContext& context);

// The three tools' detections, run at the same time, in tool order.
std::array<CliDetection, 3> detect_tools(const std::filesystem::path& home,
                                         const AdapterContext& context);

} // namespace kestrelon
