// Measures the mapping engine end to end on a real X server (Xvfb):
//  1. latency from a virtual controller's button going down to the focused
//     X window receiving the KeyPress, over many presses at random phases of
//     the engine's 8 ms tick: median and 99th percentile;
//  2. the engine thread's CPU time while idle, with a controller connected
//     and with none, each beside a bare thread that only sleeps 8 ms in a
//     loop in the same run.
// Usage: engine_latency [presses] [idle seconds]

#include "app/backend/mapping_engine.h"
#include "core/engine/engine_tick.h"
#include "platform/sdl/sdl_virtual_controller.h"

#include <X11/Xlib.h>
#undef Status

#include <dirent.h>
#include <sys/select.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace kestrelon {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class SilentLog final : public LogSink {
public:
    void info(std::string_view) override {}
    void error(std::string_view line) override {
        std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
    }
};

struct Window {
    Display* display = nullptr;
    ::Window window = 0;
};

Window open_focused_window() {
    Window w;
    w.display = XOpenDisplay(nullptr);
    if (w.display == nullptr)
        return w;
    w.window =
        XCreateSimpleWindow(w.display, DefaultRootWindow(w.display), 0, 0, 400, 300, 0, 0, 0);
    XSelectInput(w.display, w.window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapRaised(w.display, w.window);
    XEvent event;
    do {
        XNextEvent(w.display, &event);
    } while (event.type != MapNotify);
    XSetInputFocus(w.display, w.window, RevertToParent, CurrentTime);
    XSync(w.display, False);
    return w;
}

// The next event of `type` (KeyPress or KeyRelease), its arrival time, or
// nullopt after a second.
std::optional<Clock::time_point> wait_for(Display* display, int type) {
    Clock::time_point deadline = Clock::now() + 1s;
    while (Clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == type)
                return Clock::now();
        }
        int fd = ConnectionNumber(display);
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval timeout{0, 10000};
        select(fd + 1, &readable, nullptr, nullptr, &timeout);
    }
    return std::nullopt;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    std::size_t index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

// The kernel thread id of this process's thread with the given name.
std::optional<pid_t> thread_named(const std::string& name) {
    DIR* tasks = opendir("/proc/self/task");
    std::optional<pid_t> found;
    while (dirent* entry = tasks != nullptr ? readdir(tasks) : nullptr) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string line;
        std::getline(comm, line);
        if (line == name)
            found = static_cast<pid_t>(std::atoi(entry->d_name));
    }
    if (tasks != nullptr)
        closedir(tasks);
    return found;
}

// CPU time of a thread of this process, by kernel thread id (the clock id
// pthread_getcpuclockid computes).
double thread_cpu_seconds(pid_t tid) {
    clockid_t clock = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6);
    timespec spent{};
    clock_gettime(clock, &spent);
    return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) / 1e9;
}

// The engine thread's CPU time over `seconds` as a ratio to a bare thread
// that only sleeps 8 ms in a loop, measured side by side.
void measure_idle(pid_t engine_tid, int seconds, const char* label, double target) {
    std::atomic<bool> stop = false;
    std::atomic<pid_t> bare_tid = 0;
    std::thread bare([&] {
        bare_tid = static_cast<pid_t>(gettid());
        while (!stop)
            std::this_thread::sleep_for(kTickSleep);
    });
    while (bare_tid == 0)
        std::this_thread::sleep_for(1ms);
    double engine_before = thread_cpu_seconds(engine_tid);
    double bare_before = thread_cpu_seconds(bare_tid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    double engine_spent = thread_cpu_seconds(engine_tid) - engine_before;
    double bare_spent = thread_cpu_seconds(bare_tid) - bare_before;
    stop = true;
    bare.join();
    double ratio = engine_spent / bare_spent;
    std::printf("idle CPU over %d s %s: engine %.1f ms (%.3f %%), bare 8 ms loop %.1f ms, "
                "ratio %.2f (target <= %.1f) %s\n",
                seconds, label, engine_spent * 1e3, engine_spent * 100.0 / seconds,
                bare_spent * 1e3, ratio, target, ratio <= target ? "MET" : "MISSED");
}

int run(int presses, int idle_seconds) {
    Window window = open_focused_window();
    if (window.display == nullptr) {
        std::fprintf(stderr, "no X display: run under xvfb-run\n");
        return 1;
    }
    auto pad = SdlVirtualController::attach("Bench Pad");
    if (!pad) {
        std::fprintf(stderr, "virtual controller: %s\n", pad.error().c_str());
        return 1;
    }
    auto shared = std::make_shared<EngineShared>();
    auto engine = start_mapping_engine(shared, std::make_shared<SilentLog>());
    if (!engine || !(*engine)->running()) {
        std::fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    while (!shared->read_controller_state().connected)
        std::this_thread::sleep_for(1ms);

    // 1. Latency. Presses land at random phases of the tick.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> phase_us(0, 8000);
    std::vector<double> latencies_ms;
    for (int press = 0; press < presses; ++press) {
        std::this_thread::sleep_for(std::chrono::microseconds(20000 + phase_us(random)));
        Clock::time_point pressed = Clock::now();
        (*pad)->set_button(SDL_CONTROLLER_BUTTON_A, true);
        auto arrived = wait_for(window.display, KeyPress);
        wait_for(window.display, KeyRelease);
        (*pad)->set_button(SDL_CONTROLLER_BUTTON_A, false);
        if (!arrived) {
            std::fprintf(stderr, "press %d: no KeyPress within 1 s\n", press);
            return 1;
        }
        latencies_ms.push_back(
            std::chrono::duration<double, std::milli>(*arrived - pressed).count());
    }
    double median = percentile(latencies_ms, 0.5);
    double p99 = percentile(latencies_ms, 0.99);
    std::printf("press -> X KeyPress over %d presses: median %.2f ms, p99 %.2f ms, max %.2f ms "
                "(targets: median <= 5 ms, p99 <= 10 ms) %s\n",
                presses, median, p99, percentile(latencies_ms, 1.0),
                median <= 5.0 && p99 <= 10.0 ? "MET" : "MISSED");

    // 2. Idle CPU, engine beside a bare 8 ms loop: with the controller,
    // then with none (the engine ticks every 90 ms then).
    auto engine_tid = thread_named(std::string(kMappingEngineThreadName.substr(0, 15)));
    if (!engine_tid) {
        std::fprintf(stderr, "engine thread not found\n");
        return 1;
    }
    measure_idle(*engine_tid, idle_seconds, "with a controller connected", 1.3);
    (*pad)->detach();
    while (shared->read_controller_state().connected)
        std::this_thread::sleep_for(1ms);
    measure_idle(*engine_tid, idle_seconds, "with no controller", 0.3);
    engine->reset();
    XCloseDisplay(window.display);
    return 0;
}

} // namespace
} // namespace kestrelon

int main(int argc, char** argv) {
    int presses = argc > 1 ? std::atoi(argv[1]) : 300;
    int idle_seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    return kestrelon::run(std::max(presses, 1), std::max(idle_seconds, 1));
}
