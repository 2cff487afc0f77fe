#include "core/adapters/cli_detection.h"

#include "tests/core/adapters/fake_adapter_services.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

TEST(SemanticVersion, StrictParsing) {
    struct Case {
        const char* input;
        std::optional<SemanticVersion> want;
    };
    const Case cases[] = {
        {"2.1.20", SemanticVersion{2, 1, 20, "", ""}},
        {"0.0.0", SemanticVersion{0, 0, 0, "", ""}},
        {"1.2.3-beta.1+build.5", SemanticVersion{1, 2, 3, "beta.1", "build.5"}},
        {"1.2.3+007", SemanticVersion{1, 2, 3, "", "007"}},
        {"1.2.3-0a", SemanticVersion{1, 2, 3, "0a", ""}},
        {"18446744073709551615.0.0", SemanticVersion{18446744073709551615ULL, 0, 0, "", ""}},
        {"18446744073709551616.0.0", std::nullopt},
        {"2.1", std::nullopt},
        {"2.1.0.4", std::nullopt},
        {"02.1.0", std::nullopt},
        {"2.01.0", std::nullopt},
        {"1.2.3-01", std::nullopt},
        {"1.2.3-", std::nullopt},
        {"1.2.3-a..b", std::nullopt},
        {"1.2.3+", std::nullopt},
        {"1.2.3-a_b", std::nullopt},
        {"v1.2.3", std::nullopt},
        {"", std::nullopt},
        {"1.2.x", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_semantic_version(c.input), c.want) << c.input;
}

TEST(SemanticVersion, FirstWordThatParses) {
    struct Case {
        const char* text;
        std::optional<SemanticVersion> want;
    };
    const Case cases[] = {
        {"2.1.20 (Claude Code)", SemanticVersion{2, 1, 20, "", ""}},
        {"codex-cli 0.144.1", SemanticVersion{0, 144, 1, "", ""}},
        {"gemini release-0.35.0", std::nullopt},
        {"version (1.0.0), built 2.0.0", SemanticVersion{1, 0, 0, "", ""}},
        {"\"3.4.5\";", SemanticVersion{3, 4, 5, "", ""}},
        {"tool\u00a01.2.3", SemanticVersion{1, 2, 3, "", ""}},
        {"tool\u30001.2.3", SemanticVersion{1, 2, 3, "", ""}},
        {"1.2 and 3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_version(c.text), c.want) << c.text;
}

TEST(CapabilityTable, BoundsAreInclusive) {
    struct Case {
        Profile profile;
        SemanticVersion version;
        bool want;
    };
    const Case cases[] = {
        {Profile::Claude, {2, 1, 17, "", ""}, false},
        {Profile::Claude, {2, 1, 18, "", ""}, true},
        {Profile::Claude, {2, 1, 18, "beta", ""}, true},
        {Profile::Claude, {2, 2, 0, "", ""}, true},
        {Profile::Claude, {2, 0, 99, "", ""}, false},
        {Profile::Claude, {3, 0, 0, "", ""}, true},
        {Profile::Claude, {1, 9, 99, "", ""}, false},
        {Profile::Gemini, {0, 34, 9, "", ""}, false},
        {Profile::Gemini, {0, 35, 0, "", ""}, true},
        {Profile::Gemini, {1, 0, 0, "", ""}, true},
        {Profile::Codex, {0, 144, 9, "", ""}, false},
        {Profile::Codex, {0, 145, 0, "", ""}, true},
        {Profile::Codex, {1, 0, 0, "", ""}, true},
        {Profile::Terminal, {99, 0, 0, "", ""}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(version_supported(c.profile, c.version), c.want)
            << to_string(c.profile) << " " << c.version.major << "." << c.version.minor << "."
            << c.version.patch;
}

TEST(VersionText, FirstNonBlankLineTrimmedAndCut) {
    const std::string long_line = std::string(119, 'x') + " 1.2.3";
    const std::string wide_line = std::string(119, 'x') + "\u00e9\u00e9\u00e9";
    struct Case {
        const char* desc;
        std::string output;
        std::string want;
    };
    const Case cases[] = {
        {"first line", "2.1.20 (Claude Code)\nmore\n", "2.1.20 (Claude Code)"},
        {"blank lines skipped, trimmed", "\n  \r\n\t 1.0.0 \r\nnext", "1.0.0"},
        {"empty output", "", "claude version unavailable"},
        {"only white space", " \n\t\n", "claude version unavailable"},
        {"not UTF-8", "2.1.20 \xff\n", "claude version unavailable"},
        {"cut to 120 characters", long_line, std::string(119, 'x') + " "},
        {"characters, not bytes", wide_line, std::string(119, 'x') + "\u00e9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(version_text_from_output(Profile::Claude, c.output), c.want) << c.desc;
    EXPECT_FALSE(find_version(version_text_from_output(Profile::Claude, long_line)));
}

TEST(DetectionCandidates, OrderedAndWithoutRepeats) {
    auto candidates = detection_candidates(Profile::Codex, "/home/u",
                                           std::string("/usr/bin:/opt/x::/opt/x:/home/u/bin"));
    const std::vector<std::string> want{
        "codex",
        "/usr/bin/codex",
        "/opt/x/codex",
        "/home/u/bin/codex",
        "/home/u/.local/bin/codex",
        "/home/u/.npm-global/bin/codex",
        "/home/u/.bun/bin/codex",
        "/opt/homebrew/bin/codex",
        "/usr/local/bin/codex",
        "/Applications/ChatGPT.app/Contents/Resources/codex",
    };
    EXPECT_EQ(candidates, want);

    auto without_path = detection_candidates(Profile::Claude, "/h", std::nullopt);
    EXPECT_EQ(without_path.size(), 8u);
    EXPECT_EQ(without_path.front(), "claude");
    EXPECT_EQ(without_path[1], "/h/.local/bin/claude");
    EXPECT_EQ(without_path.back(), "/usr/bin/claude");
}

class DetectCli : public ::testing::Test {
protected:
    testing::FakeAdapterServices services;

    CliDetection detect(Profile profile) {
        return detect_cli(profile, "/home/u", services.context());
    }
};

TEST_F(DetectCli, BareNameAnswersAndIsReportedAsIs) {
    services.launcher->answer("claude", "2.1.20 (Claude Code)\n");
    CliDetection detection = detect(Profile::Claude);
    EXPECT_TRUE(detection.detected);
    EXPECT_TRUE(detection.supported);
    EXPECT_EQ(detection.executable_path, "claude");
    EXPECT_EQ(detection.version_text, "2.1.20 (Claude Code)");
    EXPECT_EQ(detection.parsed_version, (SemanticVersion{2, 1, 20, "", ""}));
    EXPECT_EQ(services.launcher->started, std::vector<std::string>{"claude"});
}

TEST_F(DetectCli, FailingCandidatesAreSkipped) {
    services.launcher->answer("codex", "codex-cli 0.150.0\n", 1);
    services.launcher->programs.insert_or_assign("/usr/bin/codex",
                                                 fail("did not finish before the deadline"));
    services.launcher->answer("/home/u/.local/bin/codex", "codex-cli 0.144.1\n");
    CliDetection detection = detect(Profile::Codex);
    EXPECT_TRUE(detection.detected);
    EXPECT_FALSE(detection.supported);
    EXPECT_EQ(detection.executable_path, "/home/u/.local/bin/codex");
    EXPECT_EQ(services.launcher->started.size(), 3u);
}

TEST_F(DetectCli, VersionOnStandardErrorIsRead) {
    services.launcher->programs.insert_or_assign("gemini", FinishedProcess{0, "", "0.35.0\n"});
    CliDetection detection = detect(Profile::Gemini);
    EXPECT_EQ(detection.version_text, "0.35.0");
    EXPECT_TRUE(detection.supported);
}

TEST_F(DetectCli, UnparseableVersionIsDetectedButUnsupported) {
    services.launcher->answer("gemini", "gemini release-0.35.0\n");
    CliDetection detection = detect(Profile::Gemini);
    EXPECT_TRUE(detection.detected);
    EXPECT_FALSE(detection.supported);
    EXPECT_FALSE(detection.parsed_version);
}

TEST_F(DetectCli, NothingAnswers) {
    CliDetection detection = detect(Profile::Claude);
    EXPECT_FALSE(detection.detected);
    EXPECT_FALSE(detection.supported);
    EXPECT_FALSE(detection.version_text);
    EXPECT_FALSE(detection.executable_path);
    EXPECT_FALSE(detection.timed_out_path);
    // None of the candidates exists, so none is started.
    EXPECT_TRUE(services.launcher->started.empty());
}

// One PATH entry written three ways, and the bare name that the launcher
// finds in it: one file, one run. It misses its deadline, which the
// detection reports apart from "not found".
TEST_F(DetectCli, OneFileRunsOnceAndATimeoutIsReported) {
    services.environment.path = "/opt/g//bin:/opt/g/./bin:/opt/g/bin/";
    EXPECT_EQ(detection_candidates(Profile::Gemini, "/home/u", services.environment.path)[1],
              "/opt/g/bin/gemini");
    EXPECT_EQ(detection_candidates(Profile::Gemini, "/home/u", services.environment.path).size(),
              9u);
    const ExecutableFile file{
        .path = "/opt/g/lib/gemini.js", .size = 10, .modified_nanoseconds = 1};
    services.launcher->files = {{"gemini", file}, {"/opt/g/bin/gemini", file}};
    services.launcher->programs.insert_or_assign("gemini", fail(std::string(kDeadlineMissed)));
    CliDetection detection = detect(Profile::Gemini);
    EXPECT_FALSE(detection.detected);
    EXPECT_EQ(detection.timed_out_path, "gemini");
    EXPECT_EQ(services.launcher->started, std::vector<std::string>{"gemini"});
    EXPECT_EQ(services.launcher->deadlines, std::vector{kVersionDeadline});
    EXPECT_EQ(kVersionDeadline, std::chrono::seconds(10));
}

// With a cache an unchanged executable answers from it; a changed size or
// time runs it again. A missed deadline is not kept.
TEST_F(DetectCli, CachePerExecutable) {
    auto cache = std::make_shared<DetectionCache>();
    AdapterContext context = services.context();
    context.detections = cache;
    services.launcher->answer("claude", "2.1.20 (Claude Code)\n");
    services.launcher->files["claude"] = {.path = "/usr/bin/claude", .size = 5};
    EXPECT_TRUE(detect_cli(Profile::Claude, "/home/u", context).supported);
    EXPECT_TRUE(detect_cli(Profile::Claude, "/home/u", context).supported);
    EXPECT_EQ(services.launcher->started.size(), 1u);
    services.launcher->files["claude"].modified_nanoseconds = 7;
    EXPECT_TRUE(detect_cli(Profile::Claude, "/home/u", context).supported);
    EXPECT_EQ(services.launcher->started.size(), 2u);

    services.launcher->programs.insert_or_assign("claude", fail(std::string(kDeadlineMissed)));
    services.launcher->files["claude"].size = 6;
    EXPECT_FALSE(detect_cli(Profile::Claude, "/home/u", context).detected);
    EXPECT_FALSE(detect_cli(Profile::Claude, "/home/u", context).detected);
    EXPECT_EQ(services.launcher->started.size(), 4u);
}

TEST_F(DetectCli, ThreeToolsAtOnceInToolOrder) {
    services.launcher->answer("claude", "2.1.20 (Claude Code)\n");
    services.launcher->answer("codex", "codex-cli 0.177.3\n");
    auto detections = detect_tools("/home/u", services.context());
    EXPECT_EQ(detections[0].version_text, "2.1.20 (Claude Code)");
    EXPECT_FALSE(detections[1].detected);
    EXPECT_EQ(detections[2].version_text, "codex-cli 0.177.3");
}

TEST_F(DetectCli, TerminalStartsNoProcess) {
    CliDetection detection = detect(Profile::Terminal);
    EXPECT_TRUE(detection.detected);
    EXPECT_FALSE(detection.supported);
    EXPECT_EQ(detection.version_text, "zsh");
    EXPECT_EQ(detection.executable_path, "/bin/zsh");
    EXPECT_TRUE(services.launcher->started.empty());

    services.environment.shell.reset();
    CliDetection unset = detect(Profile::Terminal);
    EXPECT_TRUE(unset.detected);
    EXPECT_FALSE(unset.version_text);
    EXPECT_FALSE(unset.executable_path);

    services.environment.shell = "/";
    EXPECT_FALSE(detect(Profile::Terminal).version_text);
}

} // namespace
} // namespace kestrelon
