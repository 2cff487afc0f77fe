#include "core/window/active_pane_memo.h"

#include <utility>

namespace kestrelon {

std::optional<ProcessId> ActivePaneMemo::recall(const PaneQuestion& question,
                                                std::uint64_t terminal_wakeups) const {
    if (!last_ || last_->question != question || last_->terminal_wakeups != terminal_wakeups)
        return std::nullopt;
    return last_->pane;
}

void ActivePaneMemo::remember(PaneQuestion question, std::uint64_t terminal_wakeups,
                              ProcessId pane) {
    last_ = Answer{std::move(question), terminal_wakeups, pane};
}

} // namespace kestrelon
