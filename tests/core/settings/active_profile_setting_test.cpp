#include "core/settings/active_profile_setting.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

TEST(ActiveProfileSetting, OnlyAProfileIdIsRestored) {
    struct Case {
        const char* desc;
        std::optional<Json> stored;
        std::optional<Profile> want;
    };
    const Case cases[] = {
        {"absent: the first start", std::nullopt, std::nullopt},
        {"codex", Json("codex"), Profile::Codex},
        {"terminal", Json("terminal"), Profile::Terminal},
        {"another case", Json("Gemini"), std::nullopt},
        {"an unknown id", Json("copilot"), std::nullopt},
        {"a number", Json(2), std::nullopt},
        {"null", Json(nullptr), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(restorable_profile(c.stored), c.want) << c.desc;
}

} // namespace
} // namespace kestrelon
