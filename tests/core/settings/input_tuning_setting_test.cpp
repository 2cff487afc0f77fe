#include "core/settings/input_tuning_setting.h"

#include "core/settings/settings_location.h"
#include "core/settings/settings_registry.h"

#include "tests/core/settings/fake_settings_io.h"
#include "tests/support/recording_log_sink.h"
#include "tests/support/result_matchers.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

using testing::HasValue;
using testing::ManualTimers;
using testing::MemorySettingsIo;

TEST(InputTuningSetting, EachStoredValueFallsBackToItsStartOnItsOwn) {
    struct Case {
        const char* desc;
        std::optional<Json> deadzone;
        std::optional<Json> threshold;
        InputTuning want;
    };
    const Case cases[] = {
        {"absent: the first start", std::nullopt, std::nullopt, {0.15f, 0.5f}},
        {"both stored", Json(0.3), Json(0.8), {0.3f, 0.8f}},
        {"the ranges' ends", Json(0), Json(0.9), {0.0f, 0.9f}},
        {"dead zone above 0.5", Json(0.51), Json(0.1), {0.15f, 0.1f}},
        {"threshold below 0.1", Json(0.2), Json(0.05), {0.2f, 0.5f}},
        {"negative dead zone", Json(-0.1), Json(0.7), {0.15f, 0.7f}},
        {"strings", Json("0.3"), Json("0.8"), {0.15f, 0.5f}},
        {"null and a boolean", Json(nullptr), Json(true), {0.15f, 0.5f}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(restorable_input_tuning(c.deadzone, c.threshold), c.want) << c.desc;
}

TEST(InputTuningSetting, ThePagesArgumentsMustBothBeInRange) {
    struct Case {
        const char* desc;
        Json arguments;
        Result<InputTuning> want;
    };
    const Case cases[] = {
        {"in range", Json{{"stickDeadzone", 0.25}, {"triggerThreshold", 0.35}},
         InputTuning{0.25f, 0.35f}},
        {"dead zone missing", Json{{"triggerThreshold", 0.35}},
         fail("stickDeadzone must be a number from 0 to 0.5")},
        {"threshold too high", Json{{"stickDeadzone", 0.1}, {"triggerThreshold", 0.95}},
         fail("triggerThreshold must be a number from 0.1 to 0.9")},
        {"threshold a string", Json{{"stickDeadzone", 0.1}, {"triggerThreshold", "0.5"}},
         fail("triggerThreshold must be a number from 0.1 to 0.9")},
        {"not an object", Json::array({0.1, 0.5}),
         fail("stickDeadzone must be a number from 0 to 0.5")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(input_tuning_from_json(c.arguments), c.want) << c.desc;
}

class InputTuningStoreTest : public ::testing::Test {
protected:
    std::shared_ptr<SettingsStore> open() {
        registries.push_back(std::make_unique<SettingsRegistry>("/data/dev.kestrelon.app", io,
                                                                timers.factory(), log));
        return registries.back()->open(kSettingsFileName).value();
    }
    InputTuning restored(SettingsStore& store) {
        return restorable_input_tuning(store.get(kStickDeadzoneKey),
                                       store.get(kTriggerThresholdKey));
    }

    std::shared_ptr<MemorySettingsIo> io = std::make_shared<MemorySettingsIo>();
    ManualTimers timers;
    test_support::RecordingLogSink log;
    std::vector<std::unique_ptr<SettingsRegistry>> registries;
};

TEST_F(InputTuningStoreTest, StoredValuesAreWhatTheNextStartRestores) {
    auto store = open();
    EXPECT_THAT(
        store_input_tuning(Json{{"stickDeadzone", 0.07}, {"triggerThreshold", 0.85}}, *store),
        HasValue(InputTuning{0.07f, 0.85f}));
    auto next_start = open();
    ASSERT_NE(next_start, store) << "a second registry reads the file afresh";
    EXPECT_EQ(next_start->get(kStickDeadzoneKey), Json(0.07))
        << "the file keeps the page's numbers";
    EXPECT_EQ(restored(*next_start), (InputTuning{0.07f, 0.85f}));
}

TEST_F(InputTuningStoreTest, RefusedArgumentsAndFailedSavesAreReported) {
    auto store = open();
    ASSERT_TRUE(
        store_input_tuning(Json{{"stickDeadzone", 0.2}, {"triggerThreshold", 0.6}}, *store));
    const int writes = io->writes;
    EXPECT_FALSE(
        store_input_tuning(Json{{"stickDeadzone", 0.6}, {"triggerThreshold", 0.6}}, *store));
    EXPECT_EQ(io->writes, writes) << "a refusal writes nothing";
    EXPECT_EQ(restored(*store), (InputTuning{0.2f, 0.6f}));

    io->write_error = "No space left on device";
    auto failed =
        store_input_tuning(Json{{"stickDeadzone", 0.3}, {"triggerThreshold", 0.6}}, *store);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Could not save the input settings: No space left on device");
    EXPECT_EQ(restored(*store), (InputTuning{0.2f, 0.6f}))
        << "the memory keeps the engine's tuning";

    io->write_error.reset();
    store->set("otherKey", Json(true));
    ASSERT_TRUE(store->save());
    EXPECT_EQ(restored(*open()), (InputTuning{0.2f, 0.6f}))
        << "a later save of another key does not write the refused values";
}

TEST_F(InputTuningStoreTest, AFailedFirstSaveLeavesNoTuningBehind) {
    auto store = open();
    io->write_error = "Read-only file system";
    ASSERT_FALSE(
        store_input_tuning(Json{{"stickDeadzone", 0.3}, {"triggerThreshold", 0.7}}, *store));
    EXPECT_FALSE(store->has(kStickDeadzoneKey));
    EXPECT_FALSE(store->has(kTriggerThresholdKey));
    io->write_error.reset();
    store->set("otherKey", Json(true));
    ASSERT_TRUE(store->save());
    EXPECT_FALSE(open()->has(kTriggerThresholdKey));
}

} // namespace
} // namespace kestrelon
