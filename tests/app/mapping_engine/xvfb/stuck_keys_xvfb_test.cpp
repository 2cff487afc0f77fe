// No key stays down in the focused window: when the release of a modifier
// fails (the X connection hiccups mid-chord), the engine lets go of it as
// soon as it goes inactive, changes profile or stops.

#include "app/backend/mapping_engine.h"
#include "platform/sdl/sdl_virtual_controller.h"
#include "platform/x11/x11_input_sink.h"
#include "tests/support/eventually.h"
#include "tests/support/recording_log_sink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// After gtest: Xlib defines macros (None, Status) that collide with it.
#include "tests/support/x11_test_window.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace kestrelon {
namespace {

using test_support::eventually;

using namespace std::chrono_literals;
using test_support::RecordingLogSink;
using test_support::X11TestWindow;
using ::testing::ElementsAre;

// The real XTest sink, except that while `fail_alt_release` is set a batch
// releasing Alt fails before anything of it is sent.
class AltReleaseFailingSink final : public InputSink {
public:
    AltReleaseFailingSink(std::unique_ptr<InputSink> real, std::shared_ptr<std::atomic<bool>> fail)
        : real_(std::move(real)), fail_(std::move(fail)) {}

    Status send(std::span<const InputEvent> events) override {
        for (const InputEvent& event : events) {
            const auto* key = std::get_if<KeyInput>(&event);
            if (*fail_ && key != nullptr && key->key == Key::named(NamedKey::Alt) && !key->down)
                return fail("the X connection dropped the request");
        }
        return real_->send(events);
    }
    std::optional<LayoutKey> layout_key_for(char32_t character) override {
        return real_->layout_key_for(character);
    }
    bool can_deliver(const InputEvent& event) override { return real_->can_deliver(event); }

private:
    std::unique_ptr<InputSink> real_;
    std::shared_ptr<std::atomic<bool>> fail_;
};

// Public: the cases below end control through the fixture's members.
class StuckKeysXvfbTest : public ::testing::Test {
public:
    void SetUp() override {
        window = X11TestWindow::open();
        ASSERT_NE(window, nullptr) << "no X display: run under xvfb-run";
        auto attached = SdlVirtualController::attach("Virtual Pad");
        ASSERT_TRUE(attached.has_value()) << attached.error();
        pad = std::move(*attached);
        shared = std::make_shared<EngineShared>(); // each case starts enabled, on claude
        MappingEngineOptions options;
        options.sink_factory = [fail = fail_alt_release]() -> Result<std::unique_ptr<InputSink>> {
            auto real = TRY(x11_input_sink_factory()());
            return std::unique_ptr<InputSink>(new AltReleaseFailingSink(std::move(real), fail));
        };
        auto started = start_mapping_engine(shared, log, options);
        ASSERT_TRUE(started.has_value()) << started.error();
        engine = std::move(*started);
        ASSERT_TRUE(eventually([&] { return shared->read_controller_state().connected; }));
    }

    void TearDown() override {
        engine.reset();
        pad.reset();
        // Before the next case maps its window: destroying a window after
        // that would take the keyboard focus from the new one.
        window.reset();
    }

    // Claude's installed newline chord, Alt+Shift+n, whose Alt release fails:
    // the window is left with Alt down.
    void leave_alt_down() {
        shared->set_adapter_mode(Profile::Claude, AdapterMode::Optimized);
        *fail_alt_release = true;
        pad->set_axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
        ASSERT_TRUE(eventually([&] { return shared->read_controller_state().layer_active; }));
        pad->set_button(SDL_CONTROLLER_BUTTON_A, true);
        ASSERT_TRUE(window->wait_for_lines(5, 3s));
        ASSERT_THAT(window->collect(),
                    ElementsAre("KeyPress Alt_L []", "KeyPress Shift_L [Mod1]",
                                "KeyPress n [Shift+Mod1]", "KeyRelease n [Shift+Mod1]",
                                "KeyRelease Shift_L [Shift+Mod1]"));
        *fail_alt_release = false;
    }

    std::unique_ptr<X11TestWindow> window;
    std::unique_ptr<SdlVirtualController> pad;
    std::shared_ptr<EngineShared> shared = std::make_shared<EngineShared>();
    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
    std::shared_ptr<std::atomic<bool>> fail_alt_release = std::make_shared<std::atomic<bool>>();
    std::unique_ptr<MappingEngine> engine;
};

TEST_F(StuckKeysXvfbTest, EveryPathThatEndsControlReleasesTheHeldKey) {
    struct Case {
        const char* desc;
        std::function<void(StuckKeysXvfbTest&)> end_control;
    };
    const Case cases[] = {
        {"engine disabled",
         [](StuckKeysXvfbTest& t) {
             t.shared->set_enabled(false);
         }},
        {"profile changed",
         [](StuckKeysXvfbTest& t) {
             t.shared->set_active_profile(Profile::Gemini);
         }},
        {"controller disconnected",
         [](StuckKeysXvfbTest& t) {
             t.pad->detach();
         }},
        {"engine stopped (app exit)",
         [](StuckKeysXvfbTest& t) {
             t.engine.reset();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        TearDown();
        SetUp();
        leave_alt_down();
        c.end_control(*this);
        EXPECT_TRUE(window->wait_for_lines(1, 3s));
        EXPECT_THAT(window->collect(), ElementsAre("KeyRelease Alt_L [Mod1]"));
    }
}

} // namespace
} // namespace kestrelon
