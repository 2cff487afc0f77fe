#include <gtest/gtest.h>

#include "tests/support/x11_test_display.h"

namespace {

// Xvfb resets itself whenever its last client disconnects and refuses new
// connections while it does; holding one connection for the whole run keeps
// the server up between tests.
class DisplayKeeper final : public ::testing::Environment {
public:
    void SetUp() override { display_ = kestrelon::testing::open_test_display(); }
    void TearDown() override {
        if (display_)
            XCloseDisplay(display_);
    }

private:
    Display* display_ = nullptr;
};

[[maybe_unused]] auto* const kKeeper = ::testing::AddGlobalTestEnvironment(new DisplayKeeper);

} // namespace
