#pragma once

// Waits in real time for something another thread does (the engine thread,
// an X server): polls `condition` every 2 ms until it holds or `limit` has
// passed, and says whether it held.
//
//     ASSERT_TRUE(eventually([&] { return shared->read_controller_state().connected; }));

#include <chrono>
#include <thread>

namespace kestrelon::test_support {

template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace kestrelon::test_support
