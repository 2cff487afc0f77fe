#include "core/bridge/bridge_answer.h"

namespace kestrelon {

struct BridgeAnswer::State {
    Sender sender;
    bool answered = false;
    ~State() {
        if (!answered)
            sender(fail("The backend dropped the request without an answer"));
    }
};

BridgeAnswer::BridgeAnswer(Sender sender)
    : state_(std::make_shared<State>(std::move(sender), false)) {}

void BridgeAnswer::operator()(const Result<Json>& outcome) const {
    if (state_->answered)
        return;
    state_->answered = true;
    state_->sender(outcome);
}

} // namespace kestrelon
