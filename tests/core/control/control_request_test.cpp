#include "core/control/control_request.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

TEST(ControlRequest, RefusesBadLinesWithOneLineOfText) {
    struct Case {
        const char* desc;
        std::string line;
        std::string error;
    };
    const Case cases[] = {
        {"not JSON", "get_engine_state", "Invalid request: not JSON"},
        {"truncated JSON", R"({"cmd": "get_engine_state")", "Invalid request: not JSON"},
        {"two values", R"({"cmd":"a"} {"cmd":"b"})", "Invalid request: not JSON"},
        {"invalid UTF-8", "{\"cmd\": \"\xff\"}", "Invalid request: not JSON"},
        {"an array", R"(["get_engine_state"])", "Invalid request: not a JSON object"},
        {"a string", R"("get_engine_state")", "Invalid request: not a JSON object"},
        {"null", "null", "Invalid request: not a JSON object"},
        {"no cmd", R"({"args": {}})", "Invalid request: \"cmd\" must be a string"},
        {"cmd not a string", R"({"cmd": 17})", "Invalid request: \"cmd\" must be a string"},
        {"args not an object", R"({"cmd":"get_engine_state","args":[1]})",
         "Invalid request: \"args\" must be an object"},
        {"nested too deeply", std::string(100000, '[') + std::string(100000, ']'),
         "Invalid request: nested deeper than 512 levels"},
        {"over 1 MiB", R"({"cmd":")" + std::string(kMaxControlLineBytes, 'x') + R"("})",
         "Invalid request: the line is longer than 1 MiB"},
    };
    for (const Case& c : cases) {
        auto request = parse_control_request(c.line);
        ASSERT_FALSE(request) << c.desc;
        EXPECT_EQ(request.error(), c.error) << c.desc;
    }
}

TEST(ControlRequest, TakesTheCommandAndItsArguments) {
    auto request =
        parse_control_request(R"({"cmd":"set_active_profile","args":{"profileId":"gemini"}})");
    ASSERT_TRUE(request) << request.error();
    EXPECT_EQ(request->command, "set_active_profile");
    EXPECT_EQ(request->arguments, (Json{{"profileId", "gemini"}}));

    for (const char* line :
         {R"({"cmd":"get_engine_state"})", R"({"cmd":"get_engine_state","args":null})"}) {
        auto bare = parse_control_request(line);
        ASSERT_TRUE(bare) << line;
        EXPECT_EQ(bare->arguments, Json::object()) << line;
    }
}

TEST(ControlRequest, AnswersAreOneLineAndSayWhetherACommandRan) {
    EXPECT_EQ(control_value_answer(Json{{"a", 1}}), "{\"ok\":true,\"value\":{\"a\":1}}\n");
    EXPECT_EQ(
        control_answer(CommandOutcome{CommandOutcome::Kind::Failed, Json("Unknown profile id: x")}),
        "{\"ok\":false,\"error\":\"Unknown profile id: x\",\"kind\":\"command\"}\n");
    EXPECT_EQ(control_answer(
                  CommandOutcome{CommandOutcome::Kind::ShellError, Json("command x not found")}),
              "{\"ok\":false,\"error\":\"command x not found\",\"kind\":\"request\"}\n");
    // Text with a line break or invalid UTF-8 still makes exactly one valid line.
    std::string answer = control_error_answer("two\nlines \xff", ControlErrorKind::Request);
    EXPECT_EQ(answer.find('\n'), answer.size() - 1);
    EXPECT_FALSE(Json::parse(answer, nullptr, false).is_discarded());
}

} // namespace
} // namespace kestrelon
