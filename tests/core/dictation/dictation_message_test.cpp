#include "core/dictation/dictation_message.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

TEST(DictationMessage, BuildsTheFourShapes) {
    EXPECT_EQ(status_message(DictationStatus::Listening).dump(),
              R"({"type":"status","state":"listening"})");
    EXPECT_EQ(partial_message("open the").dump(), R"({"type":"partial","text":"open the"})");
    EXPECT_EQ(final_message("").dump(), R"({"type":"final","text":""})");
    EXPECT_EQ(error_message("no model").dump(), R"({"type":"error","message":"no model"})");
}

TEST(DictationMessage, ReadsSidecarLines) {
    struct Case {
        const char* desc;
        const char* line;
        const char* error; // nullptr: accepted as it stands
    };
    const Case cases[] = {
        {"status", R"({"type":"status","state":"unavailable"})", nullptr},
        {"partial", R"({"type":"partial","text":"he was"})", nullptr},
        {"final", R"({"type":"final","text":""})", nullptr},
        {"error", R"({"type":"error","message":"x"})", nullptr},
        {"not JSON", "listening", "not a JSON object"},
        {"an array", "[1]", "not a JSON object"},
        {"no type", R"({"text":"x"})", "no message type"},
        {"unknown type", R"({"type":"level","peak":3})", "unknown message type: level"},
        {"unknown state", R"({"type":"status","state":"paused"})",
         "unknown dictation state: paused"},
        {"missing member", R"({"type":"final"})",
         "a final message needs exactly the string member text"},
        {"member not a string", R"({"type":"partial","text":3})",
         "a partial message needs exactly the string member text"},
        {"extra member", R"({"type":"error","message":"x","code":1})",
         "a error message needs exactly the string member message"},
    };
    for (const Case& c : cases) {
        auto read = parse_dictation_line(c.line);
        if (c.error) {
            ASSERT_FALSE(read) << c.desc;
            EXPECT_EQ(read.error(), c.error) << c.desc;
        } else {
            ASSERT_TRUE(read) << c.desc << ": " << read.error();
            EXPECT_EQ(read->dump(), c.line) << c.desc;
        }
    }
}

TEST(DictationMessage, OnlyListeningKeepsTheCaptureGoing) {
    EXPECT_FALSE(ends_capture(DictationStatus::Listening));
    for (auto status :
         {DictationStatus::Stopped, DictationStatus::Denied, DictationStatus::Unavailable})
        EXPECT_TRUE(ends_capture(status)) << to_string(status);
    EXPECT_EQ(status_of(status_message(DictationStatus::Denied)), DictationStatus::Denied);
    EXPECT_EQ(status_of(final_message("stopped")), std::nullopt);
}

} // namespace
} // namespace kestrelon
