#include "platform/posix/posix_speech_sidecar.h"

#include "tests/platform/posix/temporary_home.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace kestrelon {
namespace {

using namespace std::chrono_literals;

// The lines and the ending a sidecar reported.
class Reported {
public:
    SpeechSidecarEvents events() {
        return {[this](std::string line) {
                    std::lock_guard lock(mutex_);
                    lines_.push_back(std::move(line));
                    changed_.notify_all();
                },
                [this](std::string how) {
                    std::lock_guard lock(mutex_);
                    how_ = std::move(how);
                    changed_.notify_all();
                }};
    }
    bool wait_for_line(const std::string& line) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] {
            return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
        });
    }
    std::string wait_for_end() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 10s, [this] { return !how_.empty(); });
        return how_;
    }
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::string how_;
};

// A sidecar that keeps running after its standard input ends (a recogniser
// program that hangs) gets SIGTERM at the end of the stop grace, so that it
// can end that program itself; one that ignores SIGTERM too is killed.
TEST(PosixSpeechSidecarTest, AnOverdueSidecarGetsSigtermThenSigkill) {
    struct Case {
        const char* desc;
        const char* on_term;
        std::vector<std::string> want_lines;
        const char* want_end;
    };
    const Case cases[] = {
        {"ends on SIGTERM",
         "trap 'echo terminated; exit 0' TERM",
         {"ready", "terminated"},
         "exit code 0"},
        {"ignores SIGTERM", "trap '' TERM", {"ready"}, "signal 9"},
    };
    for (const Case& c : cases) {
        testing::TemporaryHome home;
        // Reads its input to the end, then hangs; `sleep` in short steps so
        // that the shell runs its trap soon after a signal.
        home.script("stt", std::string(c.on_term) +
                               "\necho ready; cat >/dev/null; while :; do sleep 0.05; done");
        PosixSpeechSidecarLauncher launcher((home / "stt").string(), 200ms, 300ms);
        Reported reported;
        auto sidecar = launcher.launch({}, reported.events());
        ASSERT_TRUE(sidecar) << sidecar.error();
        ASSERT_TRUE(reported.wait_for_line("ready")) << c.desc;
        (*sidecar)->request_stop();
        EXPECT_EQ(reported.wait_for_end(), c.want_end) << c.desc;
        EXPECT_EQ(reported.lines(), c.want_lines) << c.desc;
    }
}

} // namespace
} // namespace kestrelon
