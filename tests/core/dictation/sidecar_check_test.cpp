#include "core/dictation/sidecar_check.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

// Answers every run with one scripted outcome and keeps the request.
class OneAnswerLauncher final : public ProcessLauncher {
public:
    explicit OneAnswerLauncher(Result<FinishedProcess> answer, bool present = true)
        : answer_(std::move(answer)), present_(present) {}
    Result<FinishedProcess> run_to_completion(const ProcessRequest& request) override {
        requests.push_back(request);
        return answer_;
    }
    std::optional<ExecutableFile> locate(const ProcessRequest& request) override {
        if (!present_)
            return std::nullopt;
        return ExecutableFile{.path = request.program};
    }
    std::vector<ProcessRequest> requests;

private:
    Result<FinishedProcess> answer_;
    bool present_;
};

FinishedProcess printed(std::string out, int code = 0, std::string err = {}) {
    return FinishedProcess{code, std::move(out), std::move(err)};
}

TEST(SidecarCheck, EveryFailureIsANoWithItsReason) {
    struct Case {
        const char* desc;
        Result<FinishedProcess> answer;
        bool present;
        DictationCapability want;
    };
    const Case cases[] = {
        {"available", printed("{\"available\":true,\"reason\":\"\"}\n"), true, {true, ""}},
        {"the sidecar's own reason",
         printed(
             R"({"available":false,"reason":"No sound server for the microphone: Connection refused"})"),
         true,
         {false, "No sound server for the microphone: Connection refused"}},
        {"no sidecar",
         printed(""),
         false,
         {false, "the speech sidecar is missing: /app/kestrelon-stt"}},
        {"a check that hangs is killed",
         fail(std::string(kDeadlineMissed)),
         true,
         {false, "the speech sidecar's check failed: did not finish before the deadline"}},
        {"a check that fails",
         printed("", 2, "kestrelon-stt: Unknown argument: --check\n"),
         true,
         {false, "the speech sidecar's check failed with exit code 2: kestrelon-stt: Unknown "
                 "argument: --check"}},
        {"an answer that is not JSON",
         printed("Segmentation fault\n"),
         true,
         {false, "the speech sidecar's check gave no answer: Segmentation fault"}},
        {"available not a boolean",
         printed(R"({"available":"yes"})"),
         true,
         {false, R"(the speech sidecar's check gave no answer: {"available":"yes"})"}},
        {"a no without a reason",
         printed(R"({"available":false})"),
         true,
         {false, "the speech sidecar gave no reason"}},
    };
    for (const Case& c : cases) {
        OneAnswerLauncher launcher(c.answer, c.present);
        DictationCapability got =
            check_speech_sidecar(launcher, "/app/kestrelon-stt", SpeechOptions{});
        EXPECT_EQ(got.available, c.want.available) << c.desc;
        EXPECT_EQ(got.reason, c.want.reason) << c.desc;
    }
}

TEST(SidecarCheck, AsksAboutTheChosenEngineAndNeverRunsOnABadSetting) {
    SpeechOptions command;
    command.engine = SpeechEngineKind::Command;
    command.program = "whisper-run";
    command.arguments = {"-m", "base.bin"};
    OneAnswerLauncher launcher(printed(R"({"available":true,"reason":""})"));
    EXPECT_TRUE(check_speech_sidecar(launcher, "/app/kestrelon-stt", command).available);
    ASSERT_EQ(launcher.requests.size(), 1u);
    EXPECT_EQ(launcher.requests[0].program, "/app/kestrelon-stt");
    EXPECT_EQ(launcher.requests[0].arguments,
              (std::vector<std::string>{"--engine", "command", "--program", "whisper-run", "--arg",
                                        "-m", "--arg", "base.bin", "--check"}));

    DictationCapability refused = check_speech_sidecar(
        launcher, "/app/kestrelon-stt", fail("The speech recognition command has no program set"));
    EXPECT_FALSE(refused.available);
    EXPECT_EQ(refused.reason, "The speech recognition command has no program set");
    EXPECT_EQ(launcher.requests.size(), 1u);
}

} // namespace
} // namespace kestrelon
