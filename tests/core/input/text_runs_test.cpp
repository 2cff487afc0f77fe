#include "core/input/text_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrelon {
namespace {

using Runs = std::vector<TextRun>;

TextRun typed(std::string text) {
    return TextRun{false, std::move(text)};
}
TextRun pasted(std::string text) {
    return TextRun{true, std::move(text)};
}

// A US layout's characters: ASCII only.
bool ascii(char32_t c) {
    return c < 0x80;
}

TEST(TextRuns, SplitsWhatTheLayoutTypesFromWhatIsPasted) {
    struct Case {
        const char* desc;
        std::string text;
        Runs want;
    };
    const Case cases[] = {
        {"all typed", "Hi, ok!", {typed("Hi, ok!")}},
        {"empty", "", {}},
        {"mixed, each run as long as it can be",
         "héllo → 世界",
         {typed("h"), pasted("é"), typed("llo "), pasted("→"), typed(" "), pasted("世界")}},
        {"all pasted", "世界🎮", {pasted("世界🎮")}},
        {"tab and line feed are keys even between pasted characters",
         "é\té\n",
         {pasted("é"), typed("\t"), pasted("é"), typed("\n")}},
        {"carriage return is a character like any other", "\r", {typed("\r")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split_text_runs(c.text, ascii), c.want) << c.desc;
}

TEST(TextRuns, TabAndLineFeedStayTypedWhereNothingElseIs) {
    EXPECT_EQ(split_text_runs("a\nb\t", [](char32_t) { return false; }),
              (Runs{pasted("a"), typed("\n"), pasted("b"), typed("\t")}));
}

} // namespace
} // namespace kestrelon
