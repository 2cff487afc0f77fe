#pragma once

// The engine's memory of what it did: the 32 newest action events, oldest
// first, and a counter that numbers them. The counter is never reset, so
// sequence numbers stay unique for the life of the process.

#include "core/engine/controller_state.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace kestrelon {

inline constexpr std::size_t kActionEventCapacity = 32;

class ActionEventRing {
public:
    // Numbers the event with the next sequence, appends it and drops the
    // oldest beyond the capacity. Returns the appended event.
    const ActionEvent& append(ActionEvent event);

    std::uint64_t counter() const { return counter_; }
    const ActionEvent* newest() const { return events_.empty() ? nullptr : &events_.back(); }
    std::vector<ActionEvent> events() const { return {events_.begin(), events_.end()}; }
    std::size_t size() const { return events_.size(); }

private:
    std::deque<ActionEvent> events_;
    std::uint64_t counter_ = 0;
};

} // namespace kestrelon
