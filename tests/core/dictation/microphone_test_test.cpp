#include "core/dictation/microphone_test.h"

#include "core/dictation/wav_file.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrelon {
namespace {

TEST(MicrophoneTest, RecordsAFewSecondsWithTheChosenEngine) {
    SpeechOptions options;
    options.engine = SpeechEngineKind::Command;
    options.program = "whisper-run";
    // Left over from elsewhere; a test always listens to the microphone.
    options.source = "clip.wav";
    EXPECT_EQ(microphone_test_arguments(options, "/tmp/heard.wav"),
              (std::vector<std::string>{"--engine", "command", "--program", "whisper-run",
                                        "--record", "/tmp/heard.wav", "--seconds", "3.000000"}));
}

TEST(MicrophoneTest, SoundLevelIsPeakAndRootMeanSquareOfFullScale) {
    EXPECT_EQ(sound_level({}).peak, 0);
    const std::int16_t square[] = {16384, -16384, 16384, -16384};
    EXPECT_DOUBLE_EQ(sound_level(square).peak, 0.5);
    EXPECT_DOUBLE_EQ(sound_level(square).rms, 0.5);
    // The most negative sample is exactly full scale, not more.
    const std::int16_t loudest[] = {0, -32768, 0, 0};
    EXPECT_DOUBLE_EQ(sound_level(loudest).peak, 1.0);
    EXPECT_DOUBLE_EQ(sound_level(loudest).rms, 0.5);
}

TEST(MicrophoneTest, TheAnswerIsTheFinalTextAndTheLevelOrTheSidecarsReason) {
    const std::int16_t samples[] = {0, 8192, -8192, 0};
    const std::string recording = encode_wav(samples);
    const std::string listening = R"({"type":"status","state":"listening"})"
                                  "\n";
    struct Case {
        const char* desc;
        std::string output;
        std::string recording;
        Result<Json> want;
    };
    const Case cases[] = {
        {"recognised",
         listening + R"({"type":"partial","text":"hello"})"
                     "\n"
                     R"({"type":"final","text":"hello world"})"
                     "\n"
                     R"({"type":"status","state":"stopped"})"
                     "\n",
         recording, Json{{"text", "hello world"}, {"peak", 0.25}, {"rms", std::sqrt(0.0625 / 2)}}},
        {"silence is an empty text with its level",
         listening + R"({"type":"final","text":""})"
                     "\n"
                     R"({"type":"status","state":"stopped"})",
         encode_wav(std::vector<std::int16_t>(800, 0)),
         Json{{"text", ""}, {"peak", 0.0}, {"rms", 0.0}}},
        {"the engine failed but the capture ran",
         listening + R"({"type":"error","message":"whisper-run: model not found"})"
                     "\n"
                     R"({"type":"final","text":""})"
                     "\n"
                     R"({"type":"status","state":"stopped"})",
         recording,
         Json{{"text", ""},
              {"peak", 0.25},
              {"rms", std::sqrt(0.0625 / 2)},
              {"error", "whisper-run: model not found"}}},
        {"no sound server",
         R"({"type":"error","message":"No sound server for the microphone: Connection refused"})"
         "\n"
         R"({"type":"status","state":"unavailable"})",
         "", fail("No sound server for the microphone: Connection refused")},
        {"access refused", R"({"type":"status","state":"denied"})", "",
         fail("Microphone access denied")},
        {"the sidecar crashed", listening + "Segmentation fault\n", "",
         fail("The microphone test ended without a result")},
        {"the recording is not a WAV file",
         listening + R"({"type":"final","text":"x"})"
                     "\n"
                     R"({"type":"status","state":"stopped"})",
         "RIFF", fail("The microphone test's recording is unreadable: ")},
    };
    for (const Case& c : cases) {
        Result<Json> got = microphone_test_result(c.output, c.recording);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.desc;
        if (got) {
            EXPECT_EQ(got->at("text"), c.want->at("text")) << c.desc;
            EXPECT_NEAR(got->at("peak").get<double>(), c.want->at("peak").get<double>(), 1e-9)
                << c.desc;
            EXPECT_NEAR(got->at("rms").get<double>(), c.want->at("rms").get<double>(), 1e-9)
                << c.desc;
            EXPECT_EQ(got->value("error", Json()), c.want->value("error", Json())) << c.desc;
        } else {
            EXPECT_TRUE(got.error().starts_with(c.want.error())) << c.desc << ": " << got.error();
        }
    }
}

} // namespace
} // namespace kestrelon
