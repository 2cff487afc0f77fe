#pragma once

// "Test microphone": the speech sidecar records and recognises a few seconds
// with the engine the settings choose, into a temporary WAV file that is
// read and removed afterwards, without blocking the main loop. Answers
// {text, peak, rms}, or why it could not run.

#include "app/backend/backend.h"
#include "core/bridge/bridge_answer.h"

namespace kestrelon {

void run_microphone_test(Backend& backend, BridgeAnswer answer);

} // namespace kestrelon
