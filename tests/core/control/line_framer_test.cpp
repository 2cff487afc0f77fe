#include "core/control/line_framer.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrelon {
namespace {

// Every line and error the framer gives after `chunks`, errors as "!".
std::vector<std::string> drain(LineFramer& framer, const std::vector<std::string>& chunks) {
    std::vector<std::string> out;
    for (const std::string& chunk : chunks) {
        framer.feed(chunk);
        while (auto line = framer.next())
            out.push_back(*line ? **line : "!");
    }
    return out;
}

TEST(LineFramer, CutsLinesWhereverTheChunksEnd) {
    struct Case {
        const char* desc;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"two in one chunk", {"a\nb\n"}, {"a", "b"}},
        {"one split three ways", {"ab", "c", "d\n"}, {"abcd"}},
        {"an unfinished line waits", {"a\nb"}, {"a"}},
        {"CRLF", {"a\r\n"}, {"a"}},
        {"blank lines skipped", {"\n \r\n\na\n"}, {"a"}},
        {"at the limit", {"12345678\n"}, {"12345678"}},
        {"one over, complete", {"123456789\nok\n"}, {"!", "ok"}},
        {"over the limit before its break", {"1234567890", "12", "34\nok\n"}, {"!", "ok"}},
        {"over the limit, break in the next chunk", {"1234567890", "\nok\n"}, {"!", "ok"}},
    };
    for (const Case& c : cases) {
        LineFramer framer(8);
        EXPECT_EQ(drain(framer, c.chunks), c.lines) << c.desc;
    }
}

TEST(LineFramer, HoldsNoMoreThanTheLimitOfAnEndlessLine) {
    LineFramer framer(1024);
    int errors = 0;
    for (int i = 0; i < 100; ++i) {
        framer.feed(std::string(4096, 'x'));
        while (auto line = framer.next())
            errors += *line ? 0 : 1;
        EXPECT_LE(framer.buffered(), 4096u);
    }
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(drain(framer, {"tail\nnext\n"}), std::vector<std::string>{"next"});
}

} // namespace
} // namespace kestrelon
