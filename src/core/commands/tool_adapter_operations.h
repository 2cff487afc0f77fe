#pragma once

// What the adapter commands ask of the tool adapters: a profile's status
// record and the three file operations. ToolAdapterService implements it
// over the real adapters; the commands add the engine's adapter-mode sync.

#include "core/json.h"
#include "core/result.h"
#include "core/vocabulary.h"

namespace kestrelon {

struct AdapterStatusRecord {
    AdapterMode mode = AdapterMode::Native;
    Json json; // the status record as the page receives it
};

class ToolAdapterOperations {
public:
    virtual ~ToolAdapterOperations() = default;

    // The profile's status, computed from disk and the installed tool now.
    // Fails only with "Could not locate the user home directory".
    virtual Result<AdapterStatusRecord> status(Profile profile) = 0;

    // Each fails with the operation's own error text.
    virtual Status install(Profile profile) = 0;
    virtual Status repair(Profile profile) = 0;
    virtual Status restore(Profile profile) = 0;
};

} // namespace kestrelon
