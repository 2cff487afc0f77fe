#include "core/settings/start_minimized_setting.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

TEST(StartMinimizedSetting, OnlyTrueIconifiesTheWindow) {
    struct Case {
        const char* desc;
        std::optional<Json> stored;
        bool want;
    };
    const Case cases[] = {
        {"absent", std::nullopt, false}, {"true", Json(true), true},
        {"false", Json(false), false},   {"the text true", Json("true"), false},
        {"a number", Json(1), false},    {"null", Json(nullptr), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(start_minimized(c.stored), c.want) << c.desc;
}

} // namespace
} // namespace kestrelon
