#pragma once

// Answers one bridge request from the page, now or later: the JSON result or
// an error text. Copies share the one answer; only the first call counts,
// and a request whose last copy goes away unanswered is answered with an
// error, so that the page's promise always settles.

#include "core/json.h"
#include "core/result.h"

#include <functional>
#include <memory>

namespace kestrelon {

class BridgeAnswer {
public:
    using Sender = std::function<void(const Result<Json>&)>;
    explicit BridgeAnswer(Sender sender);
    void operator()(const Result<Json>& outcome) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace kestrelon
