#pragma once

// A command dispatcher over fakes: an in-memory settings file, a scripted
// foreground window, a recording input sink and an adapter context without a
// home directory, plus helpers to observe everything a command may change.

#include "core/commands/command_dispatcher.h"
#include "core/input/recording_input_sink.h"
#include "core/settings/settings_registry.h"

#include "tests/core/settings/fake_settings_io.h"
#include "tests/support/recording_log_sink.h"

#include <gtest/gtest.h>

namespace kestrelon::testing {

using test_support::RecordingLogSink;

class ScriptedWindowSource final : public WindowContextSource {
public:
    std::optional<ForegroundWindow> foreground_window() override { return window; }
    std::optional<ForegroundWindow> window;
};

// Key events as "Name down" / "Name up", in the order they were sent.
inline std::vector<std::string> key_events(const InputRecording& recording) {
    std::vector<std::string> names;
    for (const KeyboardInput& input : recording.keyboard_events())
        names.push_back(recorded_key_name(input) +
                        ((input.flags & key_flags::kKeyUp) ? " up" : " down"));
    return names;
}

class CommandFixture : public ::testing::Test {
protected:
    CommandFixture() { make_dispatcher(nullptr); }

    // A dispatcher whose dictation commands use `dictation` (none: no
    // speech service).
    void make_dispatcher(std::shared_ptr<DictationService> dictation) {
        CommandServices services;
        services.dictation = std::move(dictation);
        services.engine = engine;
        services.open_settings = [this] {
            return registry->open(kSettingsFileName);
        };
        services.window_source = window;
        services.input_sinks = recording_input_sink_factory(input);
        services.clipboards = clipboards;
        services.log = &log;
        dispatcher = std::make_unique<CommandDispatcher>(std::move(services));
    }

    CommandOutcome run(std::string_view name, const Json& arguments = Json::object()) {
        return dispatcher->dispatch(name, arguments);
    }

    // Everything a failed command must leave as it was.
    struct Observed {
        Json engine_state;
        EngineSettings settings;
        std::size_t input_events;
        std::size_t log_lines;
        int settings_writes;
        std::size_t settings_keys;
    };
    Observed observe() {
        auto store = registry->open(kSettingsFileName);
        return {to_json(engine->read_engine_state()),
                engine->snapshot_settings(),
                input->events.size(),
                log.info_lines.size() + log.error_lines.size(),
                io->writes,
                store ? (*store)->length() : 0};
    }
    void expect_unchanged(const Observed& before, std::string_view desc) {
        Observed after = observe();
        EXPECT_EQ(after.engine_state, before.engine_state) << desc;
        EXPECT_EQ(after.settings.optimized, before.settings.optimized) << desc;
        EXPECT_EQ(after.input_events, before.input_events) << desc;
        EXPECT_EQ(after.log_lines, before.log_lines) << desc;
        EXPECT_EQ(after.settings_writes, before.settings_writes) << desc;
        EXPECT_EQ(after.settings_keys, before.settings_keys) << desc;
    }

    std::shared_ptr<EngineShared> engine = std::make_shared<EngineShared>();
    std::shared_ptr<MemorySettingsIo> io = std::make_shared<MemorySettingsIo>();
    ManualTimers timers;
    RecordingLogSink log;
    std::unique_ptr<SettingsRegistry> registry = std::make_unique<SettingsRegistry>(
        std::filesystem::path("/data/dev.kestrelon.app"), io, timers.factory(), log);
    std::shared_ptr<ScriptedWindowSource> window = std::make_shared<ScriptedWindowSource>();
    std::shared_ptr<InputRecording> input = std::make_shared<InputRecording>();
    // Set before make_dispatcher(); none by default.
    ClipboardFactory clipboards;
    std::unique_ptr<CommandDispatcher> dispatcher;
};

} // namespace kestrelon::testing
