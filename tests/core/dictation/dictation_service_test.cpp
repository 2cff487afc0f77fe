#include "core/dictation/dictation_service.h"

#include "tests/core/dictation/scripted_sidecar.h"
#include "tests/support/recording_log_sink.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

class DictationServiceTest : public ::testing::Test {
protected:
    std::unique_ptr<DictationService> make(DictationCapability capability) {
        DictationServiceParts parts;
        parts.launcher = launcher;
        parts.check_capability = [capability] {
            return capability;
        };
        parts.options = [this] {
            return options;
        };
        parts.emit = [this](const Json& payload) {
            emitted.push_back(payload.dump());
        };
        parts.log = &log;
        return std::make_unique<DictationService>(std::move(parts));
    }

    std::shared_ptr<testing::ScriptedSidecarLauncher> launcher =
        std::make_shared<testing::ScriptedSidecarLauncher>();
    Result<SpeechOptions> options = SpeechOptions{};
    std::vector<std::string> emitted;
    test_support::RecordingLogSink log;
};

TEST_F(DictationServiceTest, PassesTheSidecarsLinesOnAndRefusesASecondStart) {
    auto service = make({true, ""});
    EXPECT_TRUE(service->capability().available);
    ASSERT_TRUE(service->start());
    auto second = service->start();
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "Dictation is already running; stop it before starting again");
    EXPECT_EQ(launcher->launched.size(), 1u);

    launcher->current->write(R"({"type":"status","state":"listening"})");
    launcher->current->write(R"({"type":"partial","text":"he was"})");
    ASSERT_TRUE(service->stop());
    EXPECT_EQ(launcher->stops, 1);
    launcher->current->write(R"({"type":"final","text":"he was not"})");
    launcher->current->write(R"({"type":"status","state":"stopped"})");
    launcher->current->end("exit code 0");
    EXPECT_EQ(emitted, (std::vector<std::string>{
                           R"({"type":"status","state":"listening"})",
                           R"({"type":"partial","text":"he was"})",
                           R"({"type":"final","text":"he was not"})",
                           R"({"type":"status","state":"stopped"})",
                       }));
    EXPECT_FALSE(service->running());
    EXPECT_TRUE(service->start()) << "a new capture may start once the last one ended";
}

TEST_F(DictationServiceTest, ASidecarThatDiesMidUtteranceEndsWithErrorAndStopped) {
    auto service = make({true, ""});
    ASSERT_TRUE(service->start());
    launcher->current->write(R"({"type":"status","state":"listening"})");
    launcher->current->write(R"({"type":"partial","text":"open the"})");
    launcher->current->write("Segmentation fault (core dumped)");
    launcher->current->end("signal 11");
    EXPECT_EQ(
        emitted,
        (std::vector<std::string>{
            R"({"type":"status","state":"listening"})",
            R"({"type":"partial","text":"open the"})",
            R"x({"type":"error","message":"Speech recognition ended unexpectedly (signal 11)"})x",
            R"({"type":"status","state":"stopped"})",
        }));
    EXPECT_FALSE(service->running());
    ASSERT_EQ(log.error_lines.size(), 2u);
    EXPECT_EQ(log.error_lines[0], "🎤 The speech sidecar wrote an unreadable line (not a JSON "
                                  "object): Segmentation fault (core dumped)");
}

TEST_F(DictationServiceTest, AnUnavailableCaptureEndsWithoutAnExtraStop) {
    auto service = make({true, ""});
    ASSERT_TRUE(service->start());
    launcher->current->write(R"({"type":"error","message":"No sound server"})");
    launcher->current->write(R"({"type":"status","state":"unavailable"})");
    launcher->current->end("exit code 1");
    EXPECT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted.back(), R"({"type":"status","state":"unavailable"})");
}

TEST_F(DictationServiceTest, StopWithoutACaptureAnswersTheWaitingPageAtOnce) {
    auto service = make({true, ""});
    ASSERT_TRUE(service->stop());
    EXPECT_EQ(emitted, (std::vector<std::string>{R"({"type":"status","state":"stopped"})"}));
    EXPECT_EQ(launcher->stops, 0);
}

TEST_F(DictationServiceTest, StartIsRefusedWithTheReason) {
    auto unavailable = make({false, "No sound server for the microphone: Connection refused"});
    EXPECT_FALSE(unavailable->capability().available);
    auto refused = unavailable->start();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "Dictation is unavailable: No sound server for the microphone: Connection refused");
    EXPECT_TRUE(launcher->launched.empty());
    EXPECT_EQ(log.info_lines, (std::vector<std::string>{"🎤 Dictation unavailable: No sound server "
                                                        "for the microphone: Connection refused"}));

    auto service = make({true, ""});
    options = fail("Unknown speech recognition engine: whisper");
    auto bad_setting = service->start();
    ASSERT_FALSE(bad_setting);
    EXPECT_EQ(bad_setting.error(), "Unknown speech recognition engine: whisper");

    options = SpeechOptions{};
    launcher->refuse = "the speech sidecar is missing: /opt/kestrelon-stt";
    auto missing = service->start();
    ASSERT_FALSE(missing);
    EXPECT_EQ(
        missing.error(),
        "Failed to start speech recognition: the speech sidecar is missing: /opt/kestrelon-stt");
    EXPECT_FALSE(service->running());
}

TEST_F(DictationServiceTest, TheCommandEngineChoiceReachesTheSidecar) {
    SpeechOptions command;
    command.engine = SpeechEngineKind::Command;
    command.program = "whisper";
    command.arguments = {"-m", "base.bin"};
    options = command;
    auto service = make({true, ""});
    ASSERT_TRUE(service->start());
    EXPECT_EQ(launcher->launched.at(0),
              (std::vector<std::string>{"--engine", "command", "--program", "whisper", "--arg",
                                        "-m", "--arg", "base.bin"}));
}

} // namespace
} // namespace kestrelon
