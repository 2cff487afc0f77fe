#include "core/dictation/speech_options.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

TEST(SpeechOptions, ArgumentsRoundTrip) {
    SpeechOptions command;
    command.engine = SpeechEngineKind::Command;
    command.program = "whisper-cli";
    command.arguments = {"-m", "model with spaces.bin", "--arg"};
    command.record = "/tmp/heard.wav";
    SpeechOptions check;
    check.model = "/models/en-us";
    check.source = "clip.wav";
    check.seconds = 3;
    check.check = true;
    for (const SpeechOptions& options : {SpeechOptions{}, command, check}) {
        std::vector<std::string> words = to_arguments(options);
        auto parsed = parse_speech_arguments(words);
        ASSERT_TRUE(parsed) << parsed.error();
        EXPECT_EQ(*parsed, options);
    }
    EXPECT_TRUE(to_arguments(SpeechOptions{}).empty());
}

TEST(SpeechOptions, BadArgumentsAreNamed) {
    struct Case {
        const char* desc;
        std::vector<std::string> words;
        const char* error;
    };
    const Case cases[] = {
        {"unknown flag", {"--fast", "1"}, "Unknown argument: --fast"},
        {"stray word", {"clip.wav"}, "Unknown argument: clip.wav"},
        {"missing value", {"--source"}, "--source needs a value"},
        {"unknown engine", {"--engine", "whisper"}, "Unknown speech recognition engine: whisper"},
        {"command without program",
         {"--engine", "command"},
         "The speech recognition command has no program set"},
        {"seconds not a number", {"--seconds", "3s"}, "--seconds needs a positive number, got: 3s"},
        {"seconds zero", {"--seconds", "0"}, "--seconds needs a positive number, got: 0"},
    };
    for (const Case& c : cases) {
        auto parsed = parse_speech_arguments(c.words);
        ASSERT_FALSE(parsed) << c.desc;
        EXPECT_EQ(parsed.error(), c.error) << c.desc;
    }
}

TEST(SpeechOptions, ReadsTheEngineChoiceFromSettings) {
    auto absent = speech_options_from_settings(std::nullopt);
    ASSERT_TRUE(absent);
    EXPECT_EQ(*absent, SpeechOptions{});

    // The program and arguments are kept in the settings while the built-in
    // engine is chosen, but not used.
    auto builtin = speech_options_from_settings(
        Json{{"engine", "builtin"}, {"program", "whisper"}, {"arguments", {"-m"}}});
    ASSERT_TRUE(builtin);
    EXPECT_EQ(*builtin, SpeechOptions{});

    auto command = speech_options_from_settings(
        Json{{"engine", "command"}, {"program", "whisper"}, {"arguments", {"-m", "x.bin"}}});
    ASSERT_TRUE(command) << command.error();
    EXPECT_EQ(command->engine, SpeechEngineKind::Command);
    EXPECT_EQ(command->program, "whisper");
    EXPECT_EQ(command->arguments, (std::vector<std::string>{"-m", "x.bin"}));

    struct Case {
        const char* desc;
        Json stored;
        const char* error;
    };
    const Case cases[] = {
        {"not an object", Json("builtin"), "The speech recognition setting is not an object"},
        {"engine not a text", Json{{"engine", 1}}, "The speech recognition engine is not a text"},
        {"unknown engine", Json{{"engine", "Builtin"}},
         "Unknown speech recognition engine: Builtin"},
        {"no program", Json{{"engine", "command"}},
         "The speech recognition command has no program set"},
        {"arguments not a list", Json{{"engine", "command"}, {"program", "p"}, {"arguments", "-m"}},
         "The speech recognition command's arguments are not a list"},
        {"argument not a text",
         Json{{"engine", "command"}, {"program", "p"}, {"arguments", Json::array({1})}},
         "The speech recognition command's arguments must all be texts"},
    };
    for (const Case& c : cases) {
        auto read = speech_options_from_settings(c.stored);
        ASSERT_FALSE(read) << c.desc;
        EXPECT_EQ(read.error(), c.error) << c.desc;
    }
}

} // namespace
} // namespace kestrelon
