// Runs the focused-tool follower for a while over a window source that tells
// of no focus change, so that it looks once a second (the path of a desktop
// without focus events), at a terminal window owned by PID; then prints the
// profile it followed. scripts/measure-follow measures this process's
// wake-ups and CPU (with the tmux it asks) while it runs.
//
// Usage: kestrelon-follow-without-events PID SECONDS

#include "app/backend/focused_tool_follower.h"
#include "core/engine/engine_shared.h"
#include "core/log_sink.h"
#include "platform/posix/posix_settings_file_io.h"
#include "platform/posix/process_executable.h"
#include "platform/posix/thread_debounce_timer.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <thread>

namespace {

using namespace kestrelon;

// The window of one terminal, in front for good; no focus watch.
class StillWindow final : public WindowContextSource {
public:
    explicit StillWindow(unsigned long pid)
        : window_{.title = "",
                  .executable_name = executable_name_of(pid),
                  .pid = pid,
                  .window_id = std::uint64_t{1}} {}
    std::optional<ForegroundWindow> foreground_window() override { return window_; }

private:
    ForegroundWindow window_;
};

template <typename Number> bool parse(std::string_view text, Number& into) {
    return std::from_chars(text.data(), text.data() + text.size(), into).ec == std::errc{};
}

} // namespace

int main(int argc, char** argv) {
    unsigned long pid = 0;
    unsigned seconds = 0;
    if (argc != 3 || !parse(argv[1], pid) || !parse(argv[2], seconds)) {
        std::cerr << "usage: kestrelon-follow-without-events PID SECONDS\n";
        return 2;
    }
    StreamLogSink log(stdout, stderr);
    // A settings file that does not exist: following is on.
    auto settings = std::make_shared<SettingsStore>(
        std::filesystem::temp_directory_path() / "kestrelon-follow-without-events-no-settings.json",
        std::make_shared<PosixSettingsFileIo>(), std::make_unique<ThreadDebounceTimer>(), log);
    auto engine = std::make_shared<EngineShared>();
    {
        auto follower =
            FocusedToolFollower::start(engine, std::make_shared<StillWindow>(pid), settings);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
    }
    std::cout << to_string(engine->read_engine_state().active_profile) << '\n';
    return 0;
}
