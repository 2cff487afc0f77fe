#pragma once

// The active pane tmux last named for a client, kept while the terminal
// around the client has not woken since tmux was asked. tmux shows a pane
// switch by redrawing the terminal (the borders, the cursor, the pane's
// content), so the terminal's process wakes at every switch, whoever made
// it; while it sleeps, tmux would name the same pane again. The look the
// follower takes every second then spawns no tmux while nothing changes.
//
//     const PaneQuestion question{terminal, client, arguments};
//     if (auto pane = memo.recall(question, wakeups)) ...      // tmux not asked
//     else memo.remember(question, wakeups_before_asking, asked_pane);

#include "core/window/process_table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrelon {

// Which client's pane: the terminal window's process, the tmux client under
// it and the arguments tmux is asked with (its server and terminal).
struct PaneQuestion {
    ProcessId terminal = 0;
    ProcessId client = 0;
    std::vector<std::string> arguments;

    bool operator==(const PaneQuestion&) const = default;
};

class ActivePaneMemo {
public:
    // The pane remembered for `question` while the terminal's wake-ups
    // (ProcessTable::wakeups) are still those read before tmux was asked.
    std::optional<ProcessId> recall(const PaneQuestion& question,
                                    std::uint64_t terminal_wakeups) const;
    // `terminal_wakeups` must be read before tmux is asked: a switch after
    // that read wakes the terminal, and the next recall misses.
    void remember(PaneQuestion question, std::uint64_t terminal_wakeups, ProcessId pane);
    void forget() { last_.reset(); }

private:
    struct Answer {
        PaneQuestion question;
        std::uint64_t terminal_wakeups = 0;
        ProcessId pane = 0;
    };
    std::optional<Answer> last_;
};

} // namespace kestrelon
