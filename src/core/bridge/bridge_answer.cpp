#include "core/bridge/bridge_answer.h"

namespace kestrelon {

struct BridgeAnswer::State {
    explicit State(Sender send) : sender(std::move(send)) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        if (!answered)
            sender(fail("The backend dropped the request without an answer"));
    }

    Sender sender;
    bool answered = false;
};

BridgeAnswer::BridgeAnswer(Sender sender) : state_(std::make_shared<State>(std::move(sender))) {}

void BridgeAnswer::operator()(const Result<Json>& outcome) const {
    if (state_->answered)
        return;
    state_->answered = true;
    state_->sender(outcome);
}

} // namespace kestrelon
