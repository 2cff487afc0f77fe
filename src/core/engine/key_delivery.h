#pragma once

// Whether the active backend can send an adapter's keys. An adapter's
// optimized keys are worth using only where every one of them arrives: a
// desktop that takes only its layout's keys (KDE, GNOME) cannot send F13 on
// a stock layout, nor Alt+Shift+n on a layout without an 'n'. Such an
// adapter is not used there, and its status says which keys are missing.
//     undeliverable_adapter_keys(Profile::Codex, sink) == {"F13", "F14"}

#include "core/adapters/tool_adapter_status.h"
#include "core/engine/key_binding.h"
#include "core/input/input_sink.h"
#include "core/vocabulary.h"

#include <span>
#include <string>
#include <vector>

namespace kestrelon {

// Every modifier and key of every chord arrives as a key.
bool can_deliver(InputSink& sink, const KeyBinding& binding);

// The keys the profile's adapter makes the engine send in place of the
// tool's own, which the sink cannot deliver, in the binding tables'
// notation and in table order, each once; empty when all arrive.
std::vector<std::string> undeliverable_adapter_keys(Profile profile, InputSink& sink);

// An installed adapter with keys the backend cannot deliver falls back to
// the tool's own keys (mode native), and its message says why.
void limit_to_deliverable_keys(ToolAdapterStatus& status,
                               std::span<const std::string> undeliverable);

} // namespace kestrelon
