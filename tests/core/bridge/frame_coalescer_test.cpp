#include "core/bridge/frame_coalescer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrelon {
namespace {

// One step of the page's life: a change signal, or a frame that reads `text`.
enum class Kind { kSignal, kFrame, kRestart };

struct Step {
    Kind kind;
    std::string text = {};
};

struct Case {
    const char* desc;
    std::vector<Step> steps;
    int frames_requested;
    std::vector<std::string> delivered;
};

TEST(FrameCoalescer, DeliversEachChangeOncePerFrame) {
    using enum Kind;
    const Case kCases[] = {
        {"one change reaches the page once", {{kSignal}, {kFrame, "a"}}, 1, {"a"}},
        {"many changes within a frame give one delivery of the latest",
         {{kSignal}, {kSignal}, {kSignal}, {kFrame, "c"}},
         1,
         {"c"}},
        {"an equal text delivers nothing",
         {{kSignal}, {kFrame, "a"}, {kSignal}, {kFrame, "a"}},
         2,
         {"a"}},
        {"a change after a frame asks for the next frame",
         {{kSignal}, {kFrame, "a"}, {kSignal}, {kSignal}, {kFrame, "b"}},
         2,
         {"a", "b"}},
        {"a change back is a change",
         {{kSignal}, {kFrame, "a"}, {kSignal}, {kFrame, "b"}, {kSignal}, {kFrame, "a"}},
         3,
         {"a", "b", "a"}},
        {"no signal, no frame", {}, 0, {}},
        {"a new document awaits no lost frame and gets the text again",
         {{kSignal}, {kFrame, "a"}, {kSignal}, {kRestart}, {kSignal}, {kFrame, "a"}},
         3,
         {"a", "a"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.desc);
        FrameCoalescer coalescer;
        int requested = 0;
        std::vector<std::string> delivered;
        for (const Step& step : c.steps) {
            if (step.kind == kSignal && coalescer.changed())
                ++requested;
            if (step.kind == kRestart)
                coalescer.restart();
            if (step.kind == kFrame)
                if (auto text = coalescer.frame(step.text))
                    delivered.push_back(*text);
        }
        EXPECT_EQ(requested, c.frames_requested);
        EXPECT_EQ(delivered, c.delivered);
    }
}

} // namespace
} // namespace kestrelon
