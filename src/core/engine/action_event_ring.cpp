#include "core/engine/action_event_ring.h"

#include <utility>

namespace kestrelon {

const ActionEvent& ActionEventRing::append(ActionEvent event) {
    event.sequence = ++counter_;
    events_.push_back(std::move(event));
    while (events_.size() > kActionEventCapacity)
        events_.pop_front();
    return events_.back();
}

} // namespace kestrelon
