// Arbitrary command names and argument JSON through the command dispatcher:
// nothing may crash, every answer must be printable JSON, and a command that
// fails must leave the engine, the settings file and the input queue as they
// were. Input: "NAME\nEXECUTABLE\nTITLE\nJSON-ARGS"; the middle lines are the
// foreground window that get_window_context sees.

#include "core/commands/command_dispatcher.h"
#include "core/input/recording_input_sink.h"
#include "core/settings/settings_registry.h"
#include "platform/posix/posix_config_files.h"
#include "platform/posix/posix_settings_file_io.h"
#include "platform/posix/system_epoch_clock.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestrelon {
namespace {

class SilentLog final : public LogSink {
public:
    void info(std::string_view) override {}
    void error(std::string_view) override {}
};

// The automatic save never fires: the fuzzer checks explicit saves only.
class IdleTimer final : public DebounceTimer {
public:
    void arm(std::chrono::milliseconds, std::function<void()>) override {}
};

// No tool is ever started.
class NoProcesses final : public ProcessLauncher {
public:
    Result<FinishedProcess> run_to_completion(const ProcessRequest&) override {
        return fail("process launching is disabled while fuzzing");
    }
    std::optional<ExecutableFile> locate(const ProcessRequest&) override { return std::nullopt; }
};

class ScriptedWindow final : public WindowContextSource {
public:
    std::optional<ForegroundWindow> foreground_window() override { return window; }
    std::optional<ForegroundWindow> window;
};

struct Harness {
    Harness() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kestrelon-fuzz-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(root / "home");
        std::filesystem::create_directories(root / "bin");
        registry = std::make_unique<SettingsRegistry>(
            root / "data", std::make_shared<PosixSettingsFileIo>(),
            [] { return std::make_unique<IdleTimer>(); }, log);
        CommandServices services;
        services.engine = engine;
        services.open_settings = [this] {
            return registry->open(kSettingsFileName);
        };
        services.window_source = window;
        services.input_sinks = recording_input_sink_factory(input);
        services.adapters = AdapterContext{
            .environment = {.home = (root / "home").string(),
                            .user_profile = std::nullopt,
                            .path = (root / "bin").string(),
                            .shell = std::nullopt},
            .files = std::make_shared<PosixConfigFiles>(),
            .processes = std::make_shared<NoProcesses>(),
            .clock = std::make_shared<SystemEpochClock>(),
        };
        services.log = &log;
        dispatcher = std::make_unique<CommandDispatcher>(std::move(services));
    }

    std::string settings_file() const {
        FILE* file = std::fopen((root / "data" / kSettingsFileName).c_str(), "rb");
        if (!file)
            return "<none>";
        std::string content;
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            content.append(buffer, got);
        std::fclose(file);
        return content;
    }

    std::filesystem::path root;
    SilentLog log;
    std::shared_ptr<EngineShared> engine = std::make_shared<EngineShared>();
    std::shared_ptr<ScriptedWindow> window = std::make_shared<ScriptedWindow>();
    std::shared_ptr<InputRecording> input = std::make_shared<InputRecording>();
    std::unique_ptr<SettingsRegistry> registry;
    std::unique_ptr<CommandDispatcher> dispatcher;
};

std::string_view next_line(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

struct EngineFacts {
    std::string state;
    std::array<bool, kAllProfiles.size()> optimized;
    bool operator==(const EngineFacts&) const = default;
};

EngineFacts facts_of(const EngineShared& engine) {
    return {to_json(engine.read_engine_state()).dump(), engine.snapshot_settings().optimized};
}

} // namespace
} // namespace kestrelon

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrelon;
    static Harness harness;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view name = next_line(rest);
    const std::string_view executable = next_line(rest);
    const std::string_view title = next_line(rest);
    const Json arguments = Json::parse(rest, nullptr, /*allow_exceptions=*/false);
    if (arguments.is_discarded())
        return 0;
    harness.window->window =
        executable == "-"
            ? std::nullopt
            : std::optional(ForegroundWindow{std::string(title), std::string(executable)});

    const EngineFacts engine_before = facts_of(*harness.engine);
    const std::string file_before = harness.settings_file();
    harness.input->events.clear();

    const CommandOutcome outcome = harness.dispatcher->dispatch(name, arguments);
    (void)outcome.value.dump(); // throws, and so crashes, on text that is not UTF-8

    if (outcome.kind != CommandOutcome::Kind::Ok) {
        if (!outcome.value.is_string())
            std::abort();
        if (facts_of(*harness.engine) != engine_before)
            std::abort();
        if (harness.settings_file() != file_before)
            std::abort();
        if (outcome.kind == CommandOutcome::Kind::ShellError && !harness.input->events.empty())
            std::abort();
    }
    // Whatever happened, no key is left down.
    std::size_t downs = 0;
    std::size_t ups = 0;
    for (const KeyboardInput& event : harness.input->keyboard_events())
        ++((event.flags & key_flags::kKeyUp) ? ups : downs);
    if (downs != ups)
        std::abort();
    return 0;
}
